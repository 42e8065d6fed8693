#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class CoverLoader;

// One line of the Converted page. The list creates, fills and connects it, and binds it to
// another record as the user scrolls; the row asks to be removed through requestRemoveRow
// and never removes itself.
class TrackRowWidget : public QWidget
{
    Q_OBJECT

public:
    // Covers come through the application's loader.
    explicit TrackRowWidget(QWidget *parent = nullptr);
    // Covers come through `covers`, which must outlive the row.
    TrackRowWidget(CoverLoader *covers, QWidget *parent);
    ~TrackRowWidget() override;

    void setTitle(const QString &title);
    void setArtist(const QString &artist);
    void setAlbum(const QString &album);
    void setDuration(const QString &duration);
    // An "http://" or "https://" address is downloaded, a local path is read; any other
    // address, a cover over the size bound, or a download that fails or times out shows the
    // default cover. What a fetch for an earlier source brings is not shown.
    void setCoverUrl(const QString &source);
    // A cover already scaled, as coverResolved handed it out; null shows the default cover.
    void setCoverPixmap(const QPixmap &cover);
    void setFilePath(const QString &path);
    void setSaveDir(const QString &folder);
    void setChecked(bool checked);
    bool isChecked() const;

    QString filePath() const;
    QString saveDir() const;

Q_SIGNALS:
    void requestRemoveRow(TrackRowWidget *widget);
    void checkStateChanged(bool checked);
    // The cover of `source` as shown, scaled; null when the default cover stands in.
    void coverResolved(const QString &source, const QPixmap &cover);

public Q_SLOTS:
    void on_btnDelete_clicked();
    void on_btnOpenFolder_clicked();

private:
    struct Form;

    void setupForm();
    void fitOpenButton();
    void applyStyle();
    void showDefaultCover();
    void displayCover(const QPixmap &scaled);
    void showPendingCover();
    // Stops waiting for the cover being fetched, if any.
    void dropCoverFetch();
    // Shows the scaled cover, or the default cover for none, and reports it.
    void resolveCover(const QPixmap &scaled);
    // Empty, or the "download complete" placeholder, means there is no file.
    bool hasFilePath() const;

    std::unique_ptr<Form> m_ui;
    // Guarded: a row left over at exit may outlive the application's loader.
    const QPointer<CoverLoader> m_covers;
    // Counts the sources the row was given, so that a cover for an earlier one is ignored.
    quint64 m_coverRequest = 0;
    QString m_pendingCover; // the address being fetched for the row
    QString m_coverSource;
    QString m_trackFilePath;
    QString m_trackSaveDir;
};
