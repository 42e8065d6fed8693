#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QPixmap;

// One line of the Converted page. The list creates, fills and connects it; the row asks
// to be removed through requestRemoveRow and never removes itself.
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
    // address, or a cover over the size bound, shows the default cover.
    void setCoverUrl(const QString &source);
    void setFilePath(const QString &path);
    void setSaveDir(const QString &folder);
    void setChecked(bool checked);
    bool isChecked() const;

    QString filePath() const;
    QString saveDir() const;

Q_SIGNALS:
    void requestRemoveRow(TrackRowWidget *widget);
    void checkStateChanged(bool checked);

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
    // Empty, or the "download complete" placeholder, means there is no file.
    bool hasFilePath() const;

    std::unique_ptr<Form> ui;
    QNetworkAccessManager *networkManager = nullptr;
    QString trackFilePath;
    QString trackSaveDir;
};
