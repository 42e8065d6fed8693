#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QString;

// Modeless window shown while a newer yt-dlp is downloaded and installed: Cancel while
// the work runs, Close afterwards, and it closes itself shortly after a success.
class YtDlpUpdateDialog : public QDialog
{
    Q_OBJECT
public:
    // How long the success text stays before the dialog closes itself.
    static constexpr int kDefaultCloseDelayMs = 1200;

    explicit YtDlpUpdateDialog(QWidget *parent = nullptr);
    YtDlpUpdateDialog(int closeAfterMs, QWidget *parent);

    int closeDelayMs() const { return m_closeDelayMs; }

    void reject() override;

public Q_SLOTS:
    void setProgress(int percent);
    void onFinished(const QString &version);
    void onFailed(const QString &error);

Q_SIGNALS:
    void cancelRequested();

private:
    void showOutcome(const QString &status);

    QLabel *m_titleLabel;
    QLabel *m_statusLabel;
    QProgressBar *m_progressBar;
    QPushButton *m_button;
    bool m_finished = false;
    const int m_closeDelayMs;
};
