#include "updater/ytdlpupdatedialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QTimer>

YtDlpUpdateDialog::YtDlpUpdateDialog(QWidget *parent)
    : YtDlpUpdateDialog(kDefaultCloseDelayMs, parent)
{
}

YtDlpUpdateDialog::YtDlpUpdateDialog(int closeAfterMs, QWidget *parent)
    : QDialog(parent)
    , titleLabel(new QLabel(tr("Updating..."), this))
    , statusLabel(new QLabel(tr("Preparing update..."), this))
    , progressBar(new QProgressBar(this))
    , button(new QPushButton(tr("Cancel"), this))
    , m_closeDelayMs(closeAfterMs)
{
    setWindowTitle(tr("yt-dlp Update"));
    setModal(false);
    setFixedSize(460, 210);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    statusLabel->setWordWrap(true);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    button->setMinimumSize(120, 40);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(titleLabel);
    layout->addWidget(statusLabel);
    layout->addWidget(progressBar);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(button);
    layout->addLayout(buttonRow);

    setStyleSheet(QStringLiteral(
        "QDialog { background: #f5f7fb; color: #101828; }"
        "QLabel#titleLabel { font-size: 18px; font-weight: 700; }"
        "QLabel { font-size: 13px; }"
        "QProgressBar { height: 12px; border: 1px solid #d0d5dd; border-radius: 6px;"
        " background: #ffffff; text-align: center; }"
        "QProgressBar::chunk { border-radius: 6px; background: #6d5df6; }"
        "QPushButton { border: none; border-radius: 6px; background: #6d5df6; color: white;"
        " font-weight: 600; }"
        "QPushButton:disabled { background: #c7c9d9; }"
        "QPushButton:focus { outline: none; border: none; }"));

    connect(button, &QPushButton::clicked, this, [this] {
        if (finished)
            accept();
        else
            reject();
    });
}

void YtDlpUpdateDialog::reject()
{
    // Escape and the title bar's close button land here too; only a running update
    // needs to be told to stop.
    if (!finished) {
        finished = true;
        Q_EMIT cancelRequested();
    }
    QDialog::reject();
}

void YtDlpUpdateDialog::setProgress(int percent)
{
    const int value = percent < 1 ? 0 : qMin(percent, 100);
    progressBar->setValue(value);
    statusLabel->setText(tr("Downloading update... %1%").arg(value));
}

void YtDlpUpdateDialog::onFinished(const QString &)
{
    progressBar->setValue(100);
    showOutcome(tr("The program has been updated to the latest version."));
    QTimer::singleShot(m_closeDelayMs, this, [this] { accept(); });
}

void YtDlpUpdateDialog::onFailed(const QString &error)
{
    // The updater reports a cancel as a failure; it is no failure to the user.
    if (error == QLatin1String("Update canceled"))
        showOutcome(tr("Update canceled."));
    else
        showOutcome(tr("Update failed: %1").arg(error));
}

void YtDlpUpdateDialog::showOutcome(const QString &status)
{
    finished = true;
    statusLabel->setText(status);
    button->setEnabled(true);
    button->setText(tr("Close"));
}
