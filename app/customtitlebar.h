#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QPixmap;
class QPushButton;

// The strip at the top of the frameless main window. Apart from moving the window it
// acts on nothing itself: every command leaves as a signal for the main window.
class CustomTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit CustomTitleBar(QWidget *parent = nullptr);
    ~CustomTitleBar() override;

    void setTitle(const QString &text);
    void setLogo(const QPixmap &pixmap);
    void setMaximized(bool maximized);

    // How many tracks a restart would stop (running or waiting); a language change asks
    // before it stops any.
    void setUnfinishedTracksSource(std::function<int()> source);

Q_SIGNALS:
    void minimizeClicked();
    void maximizeClicked();
    void closeClicked();
    void aboutClicked();
    void helpClicked();
    void supportClicked();
    void languageChanged(const QString &langCode);
    // A new language is stored: the window closes and starts the program again.
    void restartRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupBar();
    void setupMenu();
    void changeLanguage(QAction *action);
    void checkLanguage(const QString &code);

    QLabel *m_logoLabel = nullptr;
    QLabel *m_captionLabel = nullptr;
    QPushButton *m_menuButton = nullptr;
    QPushButton *m_minimizeButton = nullptr;
    QPushButton *m_maximizeButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QMenu *m_mainMenu = nullptr;
    QActionGroup *m_languageGroup = nullptr;
    QString m_currentLanguage = QStringLiteral("en");
    bool m_dragging = false;
    QPoint m_dragOffset{0, 0};
    bool m_maximized = false;
    // Set while a drag that restored a maximised window waits for the restored size.
    QSize m_restoringSize;
    std::function<int()> m_unfinishedTracks;
};
