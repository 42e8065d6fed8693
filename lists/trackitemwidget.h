#pragma once

#include "catalog/trackinfo.h"
#include "lists/coverloader.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPixmap;
class QProgressBar;
class QVBoxLayout;

// One row of the Converting page: cover, title, artist, status line and progress bar.
// The download queue drives it and reads its status back.
class TrackItemWidget : public QWidget
{
    Q_OBJECT

public:
    struct Timing
    {
        int coverTimeoutMs = CoverLoader::kDefaultTimeoutMs;
    };

    // Covers come through the application's loader.
    explicit TrackItemWidget(const TrackInfo &track, QWidget *parent = nullptr);
    TrackItemWidget(const TrackInfo &track, const Timing &timing, QWidget *parent);
    // Covers come through `covers`, which must outlive the row.
    TrackItemWidget(const TrackInfo &track, const Timing &timing, CoverLoader *covers,
                    QWidget *parent);
    ~TrackItemWidget() override;

    void setTitle(const QString &text);
    void setArtist(const QString &text);
    // An address starting with "http" (any case) is downloaded when it is http(s), a local
    // path is read; any other address, or a cover over the size bound, is not shown. The
    // source already shown or being fetched is left alone.
    void setCover(const QString &source);
    void setProgress(int percent);
    void setStatus(const QString &text);
    void setProgressVisible(bool visible);
    QString status() const;

    const TrackInfo &track() const { return m_info; }
    QLabel *coverLabel() const { return m_coverLabel; }
    QProgressBar *progressBar() const { return m_progressBar; }

    Timing timing() const { return m_timing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    void loadDefaultCover();
    // Puts the status on its label, on one line cut to the label's width.
    void showStatus();

    const Timing m_timing;
    CoverLoader *const m_covers;
    QHBoxLayout *m_mainLayout = nullptr;
    QLabel *m_coverLabel = nullptr;
    QVBoxLayout *m_infoLayout = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_artistLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QString m_statusText; // as set; the label may show it shortened
    TrackInfo m_info;
    QString m_shownCover;   // the source on the label; empty for the default
    QString m_pendingCover; // the address being fetched for it
};
