#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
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
    // Starts the new instance after a language change and asks this one to quit;
    // returns whether the new instance started.
    using RestartLauncher =
        std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit CustomTitleBar(QWidget *parent = nullptr);
    ~CustomTitleBar() override;

    void setTitle(const QString &text);
    void setLogo(const QPixmap &pixmap);
    void setMaximized(bool maximized);

    // Lets tests observe the restart without starting a process or quitting.
    void setRestartLauncherForTesting(RestartLauncher launcher);

Q_SIGNALS:
    void minimizeClicked();
    void maximizeClicked();
    void closeClicked();
    void aboutClicked();
    void helpClicked();
    void supportClicked();
    void languageChanged(const QString &langCode);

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

    QLabel *logoLabel = nullptr;
    QLabel *captionLabel = nullptr;
    QPushButton *menuButton = nullptr;
    QPushButton *minimizeButton = nullptr;
    QPushButton *maximizeButton = nullptr;
    QPushButton *closeButton = nullptr;
    QMenu *mainMenu = nullptr;
    QActionGroup *languageGroup = nullptr;
    QString currentLanguage = QStringLiteral("en");
    bool dragging = false;
    QPoint dragOffset{0, 0};
    bool maximized = false;
    RestartLauncher restartLauncher;
};
