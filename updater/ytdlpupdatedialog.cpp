/*
 * Shows the progress of an update in a small window and turns the user's wish to stop into a
 * signal. One flag, m_finished, splits its life: until it is set, the button and the other ways of
 * closing go through reject(), which asks for a cancel; afterwards they only close the window.
 * onFinished and onFailed both set it through showOutcome. The dialog does no update work itself
 * and is driven through its slots.
 */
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
    , m_titleLabel(new QLabel(tr("Updating..."), this))
    , m_statusLabel(new QLabel(tr("Preparing update..."), this))
    , m_progressBar(new QProgressBar(this))
    , m_button(new QPushButton(tr("Cancel"), this))
    , m_closeDelayMs(closeAfterMs)
{
    setWindowTitle(tr("yt-dlp Update"));
    setModal(false);
    setFixedSize(460, 210);
    // Closing deletes the dialog, so it must be created with new, and whoever keeps a pointer to
    // it must expect it to vanish.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_statusLabel->setWordWrap(true);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(true);
    m_button->setMinimumSize(120, 40);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_progressBar);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_button);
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

    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_finished)
            accept();
        else
            reject();
    });
}

void YtDlpUpdateDialog::reject()
{
    // Escape and the title bar's close button land here too; only a running update
    // needs to be told to stop.
    if (!m_finished) {
        // Set before the signal, so a slot that closes the dialog in turn finds it set and
        // cancelRequested is not emitted twice.
        m_finished = true;
        Q_EMIT cancelRequested();
    }
    QDialog::reject();
}

void YtDlpUpdateDialog::setProgress(int percent)
{
    // Keeps the value within the bar's range: -1 gives 0, 42 stays 42, 130 gives 100.
    const int value = percent < 1 ? 0 : qMin(percent, 100);
    m_progressBar->setValue(value);
    m_statusLabel->setText(tr("Downloading update... %1%").arg(value));
}

void YtDlpUpdateDialog::onFinished(const QString &)
{
    m_progressBar->setValue(100);
    showOutcome(tr("The program has been updated to the latest version."));
    // Bound to this dialog: if the user closes it first, its deletion drops the pending call.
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
    // From here on a click accepts, and reject() no longer asks for a cancel.
    m_finished = true;
    m_statusLabel->setText(status);
    m_button->setEnabled(true);
    m_button->setText(tr("Close"));
}
