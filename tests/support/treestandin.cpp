// A small program for the process-tree tests, built for each platform, so Windows runs
// it through CreateProcess as it runs yt-dlp.exe:
//   treestandin spawn <pid file>         starts a grandchild (itself, "sleep"), writes
//                                        the grandchild's pid to <pid file>, then sleeps
//   treestandin spawn-exit <pid file>    the same, then ends at once and leaves the grandchild
//   treestandin sleep                    sleeps for ten minutes
//   treestandin echo <file> <words...>   writes its arguments to <file>, one a line
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString mode = arguments.value(1);
    if (mode == QLatin1String("sleep")) {
        QThread::sleep(600);
        return 0;
    }
    if (mode == QLatin1String("spawn") || mode == QLatin1String("spawn-exit")) {
        // A plain child, as yt-dlp starts ffmpeg: it stays in our group and our job.
        QProcess grandchild;
        grandchild.start(app.applicationFilePath(), {QStringLiteral("sleep")});
        if (!grandchild.waitForStarted(60000))
            return 2;
        QSaveFile file(arguments.value(2));
        if (!file.open(QIODevice::WriteOnly))
            return 3;
        file.write(QByteArray::number(grandchild.processId()));
        if (!file.commit())
            return 3;
        // As yt-dlp ending while its ffmpeg still runs: no destructor ends the grandchild.
        if (mode == QLatin1String("spawn-exit"))
            std::_Exit(0);
        QThread::sleep(600);
        return 0;
    }
    if (mode == QLatin1String("echo")) {
        QFile file(arguments.value(2));
        if (!file.open(QIODevice::WriteOnly))
            return 3;
        for (const QString &word : arguments.mid(3))
            file.write(word.toUtf8() + '\n');
        return 0;
    }
    return 1;
}
