// Time from process start to the first finished frame of the main window, and the
// resident memory then, beside an empty Qt Widgets window measured the same way.
//
//   bench_startup [runs]           runs both programs alternately (default 10 each)
//   bench_startup --window         the main window, built as the application builds it
//
// The parent reads CLOCK_MONOTONIC just before spawning; the child prints it at its
// first frame. Run it under xvfb-run, or with QT_QPA_PLATFORM=offscreen.
#include "app/languagechoice.h"
#include "app/mainwindow.h"
#include "app/nofocusrectstyle.h"
#include "bench/firstframeprobe.h"

#include <QApplication>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

int runWindow(int argc, char *argv[])
{
    // As app/main.cpp does.
    QApplication app(argc, argv);
    QApplication::setStyle(new NoFocusRectStyle(QApplication::style()));
    QTranslator translator;
    QTranslator qtTranslator;
    LanguageChoice::applyAtStartup(translator, qtTranslator);
    MainWindow window;
    FirstFrameProbe probe(&window);
    window.show();
    return QApplication::exec();
}

struct Sample
{
    double ms = -1;
    long kib = -1;
};

// Spawns the program and reads its FRAME line.
Sample measure(const std::string &program, const char *argument)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args{const_cast<char *>(program.c_str())};
    if (argument)
        args.push_back(const_cast<char *>(argument));
    args.push_back(nullptr);

    pid_t child = 0;
    const long long started = FirstFrameProbe::monotonicNs();
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    Sample sample;
    if (spawned == 0) {
        FILE *out = fdopen(pipeFds[0], "r");
        char line[256];
        while (out && std::fgets(line, sizeof line, out)) {
            long long frame = 0;
            long kib = 0;
            if (std::sscanf(line, "FRAME %lld %ld", &frame, &kib) == 2) {
                sample.ms = (frame - started) / 1e6;
                sample.kib = kib;
            }
        }
        if (out)
            std::fclose(out);
        int status = 0;
        waitpid(child, &status, 0);
    } else {
        close(pipeFds[0]);
    }
    return sample;
}

template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? T{} : values.at(values.size() / 2);
}

std::string siblingPath(const char *name)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? length : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0)
        return runWindow(argc, argv);

    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string self = siblingPath("bench_startup");
    const std::string minimal = siblingPath("bench_startup_minimal");
    measure(self, "--window"); // warms the page cache
    measure(minimal, nullptr);

    std::vector<double> windowMs, minimalMs;
    std::vector<long> windowKib, minimalKib;
    for (int run = 0; run < runs; ++run) {
        const Sample ours = measure(self, "--window");
        const Sample bare = measure(minimal, nullptr);
        if (ours.ms < 0 || bare.ms < 0) {
            std::fprintf(stderr, "run %d: no frame seen\n", run + 1);
            return 1;
        }
        windowMs.push_back(ours.ms);
        windowKib.push_back(ours.kib);
        minimalMs.push_back(bare.ms);
        minimalKib.push_back(bare.kib);
        std::printf("run %2d: main window %.1f ms %.1f MiB | empty widget %.1f ms %.1f MiB\n",
                    run + 1, ours.ms, ours.kib / 1024.0, bare.ms, bare.kib / 1024.0);
    }
    const double ms = median(windowMs), bareMs = median(minimalMs);
    const double mib = median(windowKib) / 1024.0, bareMib = median(minimalKib) / 1024.0;
    std::printf("first frame median (ms)   %.1f vs %.1f   ratio %.2f (target <= 1.5)\n", ms, bareMs,
                ms / bareMs);
    std::printf("RSS then median (MiB)     %.1f vs %.1f   ratio %.2f (target <= 1.5)\n", mib,
                bareMib, mib / bareMib);
    return 0;
}
