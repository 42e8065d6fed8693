// Time from process start to the first finished frame of the main window, its resident
// memory then and the CPU it took, beside references measured the same way: a plain window
// with the same texts (bench_startup_minimal --texts), the yardstick; the same with the emoji
// font named as the main window names it (--texts-emoji-font), which spares it fontconfig's
// fallback search for the emoji; and one empty widget.
//
//   bench_startup [runs] [--compare OTHER]
//                              runs the programs in turn, in a rotating order (default 10
//                              rounds); OTHER is the bench_startup of another build, whose
//                              main window joins every round
//   bench_startup --window     the main window, built as app/main.cpp builds it
//
// The main window runs from the installed layout: this build is installed into a temporary
// prefix and this program copied beside the installed sonorift, so the window finds the tool
// folder there (its yt-dlp linked to the system's) as the installed program does. Every child
// gets a fresh home, so no per-user yt-dlp or stored language takes part.
//
// The parent reads CLOCK_MONOTONIC just before spawning; the child prints it at its first
// frame and quits. Run it under xvfb-run, or with QT_QPA_PLATFORM=offscreen.
#include "app/languagechoice.h"
#include "app/mainwindow.h"
#include "app/nofocusrectstyle.h"
#include "bench/firstframeprobe.h"

#include <QApplication>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace fs = std::filesystem;

namespace {

int runWindow(int argc, char *argv[])
{
    // As app/main.cpp does.
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("app.quillon.Sonorift"));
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
    double cpuMs = -1; // the child and the children it waited for, until it quit
};

struct Program
{
    std::string label;
    std::string path;
    const char *argument = nullptr;
    std::vector<Sample> samples;
};

// The environment of every child: this one with a fresh home.
std::vector<std::string> childEnvironment(const std::string &home)
{
    const std::vector<std::pair<std::string, std::string>> replaced = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_STATE_HOME", home + "/.local/state"},
    };
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const bool kept = std::none_of(replaced.begin(), replaced.end(), [&](const auto &pair) {
            return text.rfind(pair.first + "=", 0) == 0;
        });
        if (kept)
            environment.push_back(text);
    }
    for (const auto &[name, value] : replaced)
        environment.push_back(name + "=" + value);
    return environment;
}

// Spawns the program and reads its FRAME line.
Sample measure(const Program &program, std::vector<std::string> environment)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args{const_cast<char *>(program.path.c_str())};
    if (program.argument)
        args.push_back(const_cast<char *>(program.argument));
    args.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    const long long started = FirstFrameProbe::monotonicNs();
    const int spawned =
        posix_spawn(&child, program.path.c_str(), &actions, nullptr, args.data(), envp.data());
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
        rusage usage{};
        wait4(child, &status, 0, &usage);
        sample.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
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

std::string selfPath()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return std::string(self, length > 0 ? length : 0);
}

std::string makeTemporaryDir(const char *pattern)
{
    std::string path = (fs::temp_directory_path() / pattern).string();
    return mkdtemp(path.data()) ? path : std::string();
}

// Installs this build into prefix; returns the installed program's folder, empty on failure.
std::string install(const std::string &prefix)
{
    const std::string command = std::string("'") + SONORIFT_CMAKE_COMMAND + "' --install '" +
                                SONORIFT_BUILD_DIR + "' --prefix '" + prefix + "' >/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    const fs::path folder = fs::path(prefix) / SONORIFT_INSTALL_APPDIR;
    return fs::exists(folder / "sonorift") ? folder.string() : std::string();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0)
        return runWindow(argc, argv);

    int runs = 10;
    std::string compare;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc)
            compare = fs::absolute(argv[++i]).string();
        else
            runs = std::atoi(argv[i]);
    }
    if (runs < 1 || (!compare.empty() && !fs::exists(compare))) {
        std::fprintf(stderr, "usage: bench_startup [runs] [--compare OTHER_BENCH_STARTUP]\n");
        return 2;
    }

    const std::string prefix = makeTemporaryDir("bench-startup-XXXXXX");
    const std::string home = makeTemporaryDir("bench-startup-home-XXXXXX");
    const std::string appFolder = prefix.empty() ? std::string() : install(prefix);
    if (appFolder.empty() || home.empty()) {
        std::fprintf(stderr, "cannot install %s into a temporary prefix\n", SONORIFT_BUILD_DIR);
        return 1;
    }
    const fs::path tool = fs::path(appFolder) / "bin" / "yt-dlp";
    std::printf("installed layout: %s (tool folder's yt-dlp %s)\n", appFolder.c_str(),
                fs::exists(tool) ? "present" : "MISSING");

    const fs::path self = selfPath();
    std::vector<Program> programs;
    const auto besideProgram = [&](const fs::path &from, const char *name) {
        const fs::path to = fs::path(appFolder) / name;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return to.string();
    };
    programs.push_back({"main window", besideProgram(self, "bench_startup"), "--window", {}});
    if (!compare.empty())
        programs.push_back(
            {"compared window", besideProgram(compare, "bench_startup-compare"), "--window", {}});
    const std::string minimal = (self.parent_path() / "bench_startup_minimal").string();
    const size_t yardstick = programs.size();
    programs.push_back({"window with texts", minimal, "--texts", {}});
    programs.push_back({"texts, emoji font named", minimal, "--texts-emoji-font", {}});
    programs.push_back({"empty widget", minimal, nullptr, {}});
    const std::vector<std::string> environment = childEnvironment(home);

    for (const Program &program : programs) // warms the page cache
        measure(program, environment);
    for (int run = 0; run < runs; ++run) {
        std::printf("run %2d:", run + 1);
        // A rotating order, so that none of them always runs first after a pause.
        for (size_t i = 0; i < programs.size(); ++i) {
            Program &program = programs.at((run + i) % programs.size());
            const Sample sample = measure(program, environment);
            if (sample.ms < 0) {
                std::fprintf(stderr, "\nrun %d: no frame seen from %s\n", run + 1,
                             program.label.c_str());
                return 1;
            }
            program.samples.push_back(sample);
        }
        for (const Program &program : programs)
            std::printf(" | %s %.1f ms %.1f MiB", program.label.c_str(), program.samples.back().ms,
                        program.samples.back().kib / 1024.0);
        std::printf("\n");
    }

    const auto medianOf = [](const Program &program, auto field) {
        std::vector<double> values;
        for (const Sample &sample : program.samples)
            values.push_back(field(sample));
        return median(values);
    };
    // Of the ratios within each round, so that the load of the moment cancels out.
    const auto medianRatio = [runs](const Program &program, const Program &reference) {
        std::vector<double> ratios;
        for (int run = 0; run < runs; ++run)
            ratios.push_back(program.samples.at(run).ms / reference.samples.at(run).ms);
        return median(ratios);
    };
    const Program &texts = programs.at(yardstick);
    const Program &empty = programs.back();
    std::printf("\nmedians of %d rounds      first frame   RSS then   CPU to exit   "
                "÷ texts   ÷ empty\n",
                runs);
    for (const Program &program : programs)
        std::printf("%-24s %8.1f ms %7.1f MiB %9.0f ms %9.2f %9.2f\n", program.label.c_str(),
                    medianOf(program, [](const Sample &s) { return s.ms; }),
                    medianOf(program, [](const Sample &s) { return s.kib / 1024.0; }),
                    medianOf(program, [](const Sample &s) { return s.cpuMs; }),
                    medianRatio(program, texts), medianRatio(program, empty));
    std::printf("target: main window's first frame <= 1.5 x the window with texts\n");

    std::error_code ignored;
    fs::remove_all(prefix, ignored);
    fs::remove_all(home, ignored);
    return 0;
}
