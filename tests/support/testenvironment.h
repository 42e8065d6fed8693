#pragma once

#include <QByteArray>

// Gives a test process its own HOME and XDG folders before Qt reads them, so settings
// and per-user data never touch a real user's files. The folder is removed at exit.
class TestEnvironment
{
public:
    static void isolate();
    static QByteArray home();
    // Called with qExec()'s result as soon as the run has ended; returns it. On Windows it
    // ends the process there (see the .cpp).
    static int finish(int result);
};

// QTEST_MAIN with an isolated environment; widget tests default to the offscreen
// platform.
#define SONORIFT_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestEnvironment::isolate();                                                                \
        int result = 0;                                                                            \
        {                                                                                          \
            QApplication app(argc, argv);                                                          \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = TestEnvironment::finish(QTest::qExec(&tc, argc, argv));                       \
        }                                                                                          \
        return result;                                                                             \
    }

#define SONORIFT_TEST_GUILESS_MAIN(TestObject)                                                     \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TestEnvironment::isolate();                                                                \
        int result = 0;                                                                            \
        {                                                                                          \
            QCoreApplication app(argc, argv);                                                      \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = TestEnvironment::finish(QTest::qExec(&tc, argc, argv));                       \
        }                                                                                          \
        return result;                                                                             \
    }
