#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// One line of the Converted page. The list creates, fills and connects it, and binds it to
// another record as the user scrolls; the row asks to be removed through requestRemoveRow
// and never removes itself.
class TrackRowWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TrackRowWidget(QWidget *parent = nullptr);
    ~TrackRowWidget() override;

    void setTitle(const QString &title);
    void setArtist(const QString &artist);
    void setAlbum(const QString &album);
    void setDuration(const QString &duration);
    // An "http://" or "https://" address is downloaded, a local path is read; any other
    // address, or a cover over the size bound, shows the default cover. A fetch still
    // running for an earlier source is dropped.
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
    void onImageDownloaded(QNetworkReply *reply);

private:
    struct Form;

    void setupForm();
    void fitOpenButton();
    void applyStyle();
    void showCover(const QPixmap &pixmap);
    void showDefaultCover();
    void displayCover(const QPixmap &scaled);
    void showPendingCover();
    void dropCoverFetch();
    // Shows the image, or the default cover for none, and reports it.
    void resolveCover(const QPixmap &image);
    // Empty, or the "download complete" placeholder, means there is no file.
    bool hasFilePath() const;

    std::unique_ptr<Form> ui;
    QNetworkAccessManager *networkManager = nullptr;
    QPointer<QNetworkReply> coverReply;
    QString coverSource;
    QString trackFilePath;
    QString trackSaveDir;
};
