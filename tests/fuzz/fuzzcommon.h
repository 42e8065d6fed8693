/*
 * Shared base of the fuzz targets: sets up Qt once, turns the raw input into a QByteArray and
 * aborts on a failed check, which the fuzzer records as a crash.
 */
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &)
{
    // The handler replaces Qt's own output, but a fatal message must still end the run as a
    // finding.
    if (type == QtFatalMsg)
        std::abort();
}

// One application for the whole run; log output would only slow the loop.
inline void initApp(int *argc, char ***argv)
{
    qInstallMessageHandler(quietHandler);
    static QCoreApplication *app = new QCoreApplication(*argc, *argv);
    (void)app;
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace fuzz

// An expression rather than a block, so it can be the whole body of an if or for; the condition's
// text becomes the failure message.
#define FUZZ_CHECK(cond) ((cond) ? (void)0 : fuzz::fail(#cond))
