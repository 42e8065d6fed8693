#include "tests/support/standintools.h"

#include "pipeline/toolpaths.h"
#include "tests/support/mediaprobe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool copyExecutable(const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Windows keeps a running program's file from being replaced, and a stand-in that an
    // earlier test started may still be on its way out: the same program needs no copy.
    const QByteArray program = contentsOf(StandInTools::program());
    // Files that cannot be read give empty contents, so without the first test two failed reads
    // would pass as equal.
    if (!program.isEmpty() && contentsOf(target) == program)
        return QFile::setPermissions(target,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // QFile::copy() does not overwrite, so an older file has to go first.
    QFile::remove(target);
    return QFile::copy(StandInTools::program(), target) &&
           QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

QString StandInTools::program()
{
    return QStringLiteral(SONORIFT_TOOL_STANDIN);
}

bool StandInTools::installYtDlp(const QString &target)
{
    return copyExecutable(target.isEmpty() ? ToolPaths::perUserToolPath() : target);
}

bool StandInTools::ffmpegIsStandIn()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

bool StandInTools::installFfmpeg()
{
    if (!ffmpegIsStandIn())
        return true;
    return copyExecutable(QCoreApplication::applicationDirPath() + QStringLiteral("/bin/") +
                          ToolPaths::ffmpegFileName());
}

bool StandInTools::makeAudio(const QString &path, double seconds)
{
    // The WAV takes whole seconds and at least one: 0.3 becomes 1, 2.6 becomes 3.
    if (ffmpegIsStandIn())
        return MediaProbe::writeSilentWav(path, qMax(1, qRound(seconds)));
    return MediaProbe::makeTone(path, seconds);
}

QByteArray StandInTools::package(const QByteArray &what)
{
    QFile file(program());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The leading newline puts the marker on a line of its own, whatever byte the program ends
    // with.
    return file.readAll() + "\nSTANDIN-TOOL: " + what + '\n';
}

QList<QStringList> StandInTools::ffmpegRuns(const QString &logPath)
{
    QFile file(logPath);
    QList<QStringList> runs;
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    // One JSON array per line; the newline at the end leaves an empty last piece, which is
    // skipped.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList arguments;
        for (const QJsonValue &value : QJsonDocument::fromJson(line).array())
            arguments << value.toString();
        runs << arguments;
    }
    return runs;
}
