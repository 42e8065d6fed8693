// Stands in for Sonorift in the tests that kill it: holds what a running instance holds,
// prints a line that says what, then waits to be killed (no destructor runs then).
//   tree <program> <arguments...>   starts <program> through ProcessTree, prints its pid
//   workfolder <folder>             makes a work folder in <folder>, prints its path
#include "pipeline/workfolder.h"
#include "platform/processtree.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString mode = arguments.value(0);
    QProcess child;
    std::unique_ptr<WorkFolder> folder;
    QByteArray line;
    if (mode == QLatin1String("tree") && arguments.size() >= 2) {
        child.setStandardOutputFile(QProcess::nullDevice());
        ProcessTree::prepare(child);
        child.start(arguments.at(1), arguments.mid(2));
        if (!child.waitForStarted(60000))
            return 2;
        ProcessTree::adopt(child);
        line = QByteArray::number(child.processId());
    } else if (mode == QLatin1String("workfolder") && arguments.size() == 2) {
        folder = WorkFolder::create(arguments.at(1));
        if (!folder->isValid())
            return 2;
        line = folder->path().toUtf8();
    } else {
        return 1;
    }
    line += '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    return app.exec();
}
