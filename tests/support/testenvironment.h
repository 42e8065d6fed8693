#pragma once

#include <QByteArray>

// Gives a test process its own HOME and XDG folders before Qt reads them, so settings
// and per-user data never touch a real user's files. The folder is removed at exit.
class TestEnvironment
{
public:
    static void isolate();
    static QByteArray home();
    // The test's exit code, returned by main() once the test's objects are gone.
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
            result = QTest::qExec(&tc, argc, argv);                                                \
        }                                                                                          \
        return TestEnvironment::finish(result);                                                    \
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
            result = QTest::qExec(&tc, argc, argv);                                                \
        }                                                                                          \
        return TestEnvironment::finish(result);                                                    \
    }
