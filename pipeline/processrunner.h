#pragma once

#include "pipeline/outputlines.h"
#include "pipeline/trackmetadata.h"
#include "pipeline/transcodeworker.h"

#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>

class WorkFolder;
class QThread;

// One track from a search query (or a direct address) to a finished file: yt-dlp with
// restarts, then a TranscodeWorker on a thread of its own. Used once.
//
// Each job downloads into a private folder inside the output folder, so two jobs of one
// batch never share, clobber or pick up each other's files; only the finished file is
// placed in the output folder itself.
class ProcessRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRetries = 3;

    struct Timing
    {
        // The pause before restart n is this times 2^(n-1): 1, 2, 4 s.
        int retryBaseDelayMs = 1000;
    };

    // How a job ended; finished() carries the same as a flag and a translated text.
    enum class Outcome
    {
        Running,
        Converted,        // converted and tagged
        Unconverted,      // delivered as downloaded: the conversion failed
        DownloadFailed,   // yt-dlp failed on every run; reason() holds its last words
        FileNotFound,     // yt-dlp ended well but left no file of this job
        StartFailed,      // yt-dlp could not be started
        FolderNotWritable // no work folder in the output folder
    };
    Q_ENUM(Outcome)
    static bool succeeded(Outcome outcome)
    {
        return outcome == Outcome::Converted || outcome == Outcome::Unconverted;
    }

    explicit ProcessRunner(QObject *parent = nullptr);
    ProcessRunner(const Timing &timing, const TranscodeWorker::Limits &limits,
                  QObject *parent = nullptr);
    ~ProcessRunner() override;

    void start(const QString &target, const QString &outputDir, const QString &format,
               const QString &quality, const TrackMetadata &metadata);

    static QString queryFor(const QString &target);
    // yt-dlp keeps the stream it downloads; the transcoder makes the only conversion.
    static QStringList argumentsFor(const QString &query, const QString &outputTemplate);
    // Name patterns of every container yt-dlp may leave, for finding a download by its age.
    static QStringList downloadPatterns();
    // 0..70 from yt-dlp output (a line of it), or -1 when it reports no usable progress.
    static int progressFromChunk(const QString &chunk);
    // The path named by a "__FINAL_FILE__:" line, cleaned; empty when there is none.
    static QString finalPathFromChunk(const QString &chunk);

    QString workingFolder() const;
    Outcome outcome() const { return m_outcome; }
    // The text shown for the outcome, translated (a tool's own words stay as they are).
    QString reason() const { return m_reason; }

Q_SIGNALS:
    void progress(int percent);
    void statusChanged(const QString &status);
    void filePathReady(const QString &filePath);
    void finished(bool success, const QString &message);

private Q_SLOTS:
    void startDownload();
    void onTranscodeFinished(bool success, const QString &outputPath);

private:
    void handleStandardOutput();
    void handleStandardError();
    void handleOutputLine(const QString &line);
    void handleErrorLine(const QString &line);
    void flushOutput();
    void handleStarted();
    void handleProcessError(QProcess::ProcessError error);
    void handleProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void startTranscoding();
    QString deliverUnconverted();
    void finish(Outcome outcome, const QString &message);
    // The one way the conversion ends: normally, or with the job.
    void stopTranscoding();
    void stopEverything();

    const Timing m_timing;
    const TranscodeWorker::Limits m_limits;

    QProcess *m_toolProcess = nullptr;
    QString m_target;
    QString m_outputDir;
    QString m_format = QStringLiteral("mp3");
    QString m_quality = QStringLiteral("0");
    QString m_downloadedPath;
    int m_retriesLeft = kMaxRetries;
    bool m_lossless = false;
    TrackMetadata m_metadata;
    bool m_hasMetadata = false;
    OutputLines m_outputLines;
    OutputLines m_errorLines;
    // Both released by stopTranscoding(), the worker once its thread has ended.
    std::unique_ptr<QThread> m_transcodeThread;
    std::unique_ptr<TranscodeWorker> m_worker;
    std::unique_ptr<WorkFolder> m_workDir;
    bool m_done = false;
    Outcome m_outcome = Outcome::Running;
    QString m_reason;
};
