#pragma once

#include "pipeline/trackmetadata.h"
#include "pipeline/transcodejob.h"
#include "pipeline/transcodelimits.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

// Converts one downloaded file, in whatever container yt-dlp kept, with ffmpeg, embedding
// tags and cover art, and puts the result beside it (or in the job's finalDirectory). Runs
// on a thread of its own; process() blocks that thread until the conversion is over.
class TranscodeWorker : public QObject
{
    Q_OBJECT

public:
    using Limits = TranscodeLimits;

    explicit TranscodeWorker(const TranscodeJob &job, QObject *parent = nullptr);

    // Callable from any thread; the running step notices within about 100 ms.
    void requestCancel();
    bool isCancelRequested() const;

    static QString ffmpegPath();
    // Only http and https addresses are fetched; the file is empty unless it succeeded.
    static bool downloadCover(const QString &address, const QString &filePath,
                              const Limits &limits = Limits());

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
    static bool fetchCover(const QString &address, const QString &filePath, const Limits &limits,
                           const std::atomic<bool> *cancel);

    const TranscodeJob m_job;
    std::atomic<bool> m_cancelRequested{false};
};
