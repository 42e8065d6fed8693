#pragma once

#include "pipeline/trackmetadata.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

// Converts one downloaded file, in whatever container yt-dlp kept, with ffmpeg, embedding
// tags and cover art, and puts the result beside it (or in finalDirectory). Runs on a
// thread of its own; process() blocks that thread until the conversion is over.
class TranscodeWorker : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        int startMs = 5000;
        int runMs = 300000;
        int coverMs = 30000;
        // A longer cover, announced or counted, is dropped and the track goes without one.
        qint64 coverBytes = 20 * 1000 * 1000;
    };

    explicit TranscodeWorker(QObject *parent = nullptr);

    // Set before the worker is moved to its thread.
    QString inputPath;
    QString format;
    QString quality;
    bool lossless = false;
    TrackMetadata metadata;
    bool hasMetadata = false;
    QString finalDirectory; // empty: the folder of inputPath

    // Callable from any thread; the running step notices within about 100 ms.
    void requestCancel();
    bool isCancelRequested() const;

    static QString ffmpegPath();
    // Only http and https addresses are fetched; the file is empty unless it succeeded.
    static bool downloadCover(const QString &address, const QString &filePath);

    static Limits limits();
    static void setLimitsForTesting(const Limits &limits);

    static QString bitrateFor(const QString &quality);
    static QString codecFor(const QString &format);
    // Whether the container of this format can carry an embedded picture.
    static bool embedsCover(const QString &format);
    // coverPath empty when there is no usable cover.
    static QStringList buildArguments(const QString &inputPath, const QString &coverPath,
                                      const QString &format, const QString &quality, bool lossless,
                                      const TrackMetadata &metadata, bool hasMetadata,
                                      const QString &tempOutputPath);
    static QString sanitizedFileName(const QString &title);
    // The name the converted file is meant to have; placing it steps on to "<name> (n)"
    // while that name is taken.
    static QString finalPathFor(const QString &inputPath, const QString &finalDirectory,
                                const QString &format, const TrackMetadata &metadata,
                                bool hasMetadata);

public Q_SLOTS:
    void process();

Q_SIGNALS:
    void progressChanged(int value);
    void statusChanged(const QString &status);
    void finished(bool success, const QString &outputPath);

private:
    enum class RunResult
    {
        Exited,
        FailedToStart,
        TimedOut,
        Cancelled,
    };

    bool convert(QString &finalPath);
    RunResult runFfmpeg(const QStringList &arguments, bool announceStart, int &exitCode,
                        QString &errorText);
    // The path the file was placed under, or empty.
    QString placeFinalFile(const QString &tempOutput, const QString &finalPath);
    static bool fetchCover(const QString &address, const QString &filePath,
                           const std::atomic<bool> *cancel);

    std::atomic<bool> cancelRequested{false};
};
