// `cmake --install` into a fresh prefix: the layout, the desktop entry, the icon theme
// entries and the AppStream description, and the installed program started from there.
#include "tests/support/testenvironment.h"
#include "tests/support/testhttpserver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace {

// Shared base name of the desktop entry, the metainfo file and the icons. Desktops match these by
// name, so they have to change together.
const QString kAppId = QStringLiteral("app.quillon.Sonorift");

// Runs a program to its end; its exit code, or -1 when it did not start or end in time.
int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    // Errors go into the same output, so a failure message shows what the program printed on
    // either channel.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished also fails when the program never started. A program still running after 60
    // seconds is killed when process goes out of scope, and output stays untouched.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitCode();
}

} // namespace

// All tests read the one tree that initTestCase installs. If that step fails, Qt Test skips the
// rest.
class InstallTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layout_data();
    void layout();
    void toolFolderLinksTheSystemTools();
    void desktopEntry();
    void metainfo();
    void iconTheme_data();
    void iconTheme();
    void installedProgramRuns();

private:
    QString path(const QString &relative) const { return m_prefix.filePath(relative); }

    // Deletes the installed tree when the test object is destroyed.
    QTemporaryDir m_prefix;
};

void InstallTest::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QByteArray output;
    // --prefix overrides the prefix the build was configured with.
    const int code = run(QStringLiteral(SONORIFT_CMAKE_COMMAND),
                         {"--install", SONORIFT_BUILD_DIR, "--prefix", m_prefix.path()}, &output);
    QVERIFY2(code == 0, output.constData());
}

void InstallTest::layout_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << "lib/sonorift/sonorift" << true;
    QTest::newRow("command") << "bin/sonorift" << true;
    QTest::newRow("desktop entry") << "share/applications/" + kAppId + ".desktop" << false;
    QTest::newRow("metainfo") << "share/metainfo/" + kAppId + ".metainfo.xml" << false;
    QTest::newRow("scalable icon")
        << "share/icons/hicolor/scalable/apps/" + kAppId + ".svg" << false;
}

void InstallTest::layout()
{
    QFETCH(QString, file);
    QFETCH(bool, executable);
    const QFileInfo info(path(file));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    // Compared in both directions: a program without its execute bit fails, and so does a data
    // file that has one.
    QCOMPARE(info.isExecutable(), executable);
    if (file == "bin/sonorift") {
        // A relative link, so the installed tree can be moved or packaged.
        QVERIFY(info.isSymLink());
        // read_symlink returns the text stored in the link, while Qt's own call would give an
        // absolute path. Seen from bin, ../lib/sonorift/sonorift leads to lib/sonorift/sonorift
        // below the same prefix.
        QCOMPARE(std::filesystem::read_symlink(QFile::encodeName(info.filePath()).toStdString()),
                 std::filesystem::path("../lib/sonorift/sonorift"));
        QCOMPARE(QFileInfo(info.filePath()).canonicalFilePath(),
                 QFileInfo(path("lib/sonorift/sonorift")).canonicalFilePath());
    }
}

void InstallTest::toolFolderLinksTheSystemTools()
{
    QVERIFY(QFileInfo(path("lib/sonorift/bin")).isDir());
    for (const QString &tool : {QStringLiteral("yt-dlp"), QStringLiteral("ffmpeg")}) {
        const QFileInfo link(path("lib/sonorift/bin/" + tool));
        QVERIFY2(link.isSymLink(), qPrintable(link.filePath()));
        // Searches /usr/bin alone, so a copy elsewhere on the search path is not taken for the
        // system's tool.
        const QString system = QStandardPaths::findExecutable(tool, {"/usr/bin"});
        QVERIFY2(!system.isEmpty(), qPrintable(tool + " is not installed in /usr/bin"));
        // Both sides are resolved fully, because the entry in /usr/bin may itself be a link.
        QCOMPARE(link.canonicalFilePath(), QFileInfo(system).canonicalFilePath());
        QVERIFY(link.isExecutable());
    }
}

void InstallTest::desktopEntry()
{
    const QString entry = path("share/applications/" + kAppId + ".desktop");
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is missing");
    QByteArray output;
    QCOMPARE(run(validator, {entry}, &output), 0);
    QVERIFY2(output.trimmed().isEmpty(), output.constData()); // not even a hint

    // Desktop entries use the INI layout of groups and keys, so QSettings can read them.
    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup("Desktop Entry");
    QCOMPARE(desktop.value("Type").toString(), QStringLiteral("Application"));
    QCOMPARE(desktop.value("Name").toString(), QStringLiteral("Sonorift"));
    QCOMPARE(desktop.value("Icon").toString(), kAppId);
    // The command the entry runs is the installed one, found through the search path.
    QCOMPARE(desktop.value("Exec").toString(), QStringLiteral("sonorift"));
    QVERIFY(QFileInfo::exists(path("bin/sonorift")));
    // Window managers tie the window to the entry through its class (Qt: the program name).
    QCOMPARE(desktop.value("StartupWMClass").toString(), QStringLiteral("sonorift"));
}

void InstallTest::metainfo()
{
    const QString file = path("share/metainfo/" + kAppId + ".metainfo.xml");
    const QString validator = QStandardPaths::findExecutable("appstreamcli");
    QVERIFY2(!validator.isEmpty(), "appstreamcli (appstream) is missing");
    QByteArray output;
    // --no-net keeps the validator from looking up web addresses, so the result does not depend on
    // a connection.
    const int code = run(validator, {"validate", "--no-net", "--explain", file}, &output);
    QVERIFY2(code == 0, output.constData());

    QFile xml(file);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xml.readAll());
    QVERIFY(text.contains("<id>" + kAppId + "</id>"));
    // The launchable must name the desktop file exactly, suffix included, for software centres to
    // connect the two.
    QVERIFY(text.contains("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"));
    QVERIFY(text.contains("<binary>sonorift</binary>"));
    // The text sought stops after the version, so further attributes may follow it. A version
    // raised in the build without a matching release entry fails here.
    QVERIFY2(text.contains("<release version=\"" SONORIFT_VERSION "\""), qPrintable(text));
}

void InstallTest::iconTheme_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void InstallTest::iconTheme()
{
    QFETCH(int, size);
    // Both %1 marks are filled by the single arg call: 48 gives the folder 48x48.
    const QString file =
        path(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kAppId + ".png");
    const QImage image(file);
    QVERIFY2(!image.isNull(), qPrintable(file));
    QCOMPARE(image.size(), QSize(size, size));

    // What a desktop does: look the entry's icon name up in the hicolor theme.
    QIcon::setThemeSearchPaths({path("share/icons"), "/usr/share/icons"});
    QIcon::setThemeName("hicolor");
    const QIcon icon = QIcon::fromTheme(kAppId);
    QVERIFY(!icon.isNull());
    // The theme lookup has to offer this very size; a scaled neighbour would look right but not be
    // listed.
    QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
             qPrintable(QDebug::toString(icon.availableSizes())));
}

void InstallTest::installedProgramRuns()
{
    TestHttpServer server;
    QVERIFY(server.listen());
    server.setRoute("/api/apple_token.php", TestHttpServer::Response::json("{\"token\": \"t\"}"));
    // Older than any yt-dlp release, so the updater must report that the tool is current and has
    // no use for the empty download address.
    server.setRoute("/api/ytdlp_check.php",
                    TestHttpServer::Response::json(
                        "{\"version\": \"2000.01.01\", \"download_url\": \"\", \"md5\": \"\"}"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display. Debug output is switched on because the checks
    // below read the log, and the locale is fixed so that the English translation is the one
    // loaded.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "default.debug=true");
    env.insert("LANG", "en_US.UTF-8");
    env.insert("LC_ALL", "en_US.UTF-8");
    env.insert("SONORIFT_TOKEN_ENDPOINT_URL", server.url("/api/apple_token.php").toString());
    env.insert("SONORIFT_UPDATE_CHECK_URL", server.url("/api/ytdlp_check.php").toString());
    env.insert("SONORIFT_REQUEST_SIGNING_KEY", "install-test-key");
    // Started as a user would: through the command, from another folder.
    QProcess program;
    program.setProcessEnvironment(env);
    // The program has to find its translation and tools from its own location, not from the folder
    // it was started in.
    program.setWorkingDirectory(QDir::tempPath());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(path("bin/sonorift"), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    QByteArray systemVersion;
    // Asks the system's tool directly, to have the version that the installed program should
    // report.
    QCOMPARE(run("/usr/bin/yt-dlp", {"--version"}, &systemVersion), 0);
    const QByteArray toolFolder = QFile::encodeName(path("lib/sonorift/bin/yt-dlp"));
    QByteArray output;
    // Each attempt appends only what arrived since the last, so a message split between two reads
    // is still found. The wait ends when the updater reports that its version is current.
    QTRY_VERIFY2_WITH_TIMEOUT((output += program.readAll()).contains("已是最新版本"),
                              output.constData(), 60000);
    // The program runs until it is closed, so it is stopped here. Waiting afterwards lets the
    // process end before its object is destroyed.
    program.kill();
    program.waitForFinished();

    // Its resources: the catalogue compiled into the program.
    QVERIFY2(output.contains("✓ Translation loaded successfully: en"), output.constData());
    // Its tools: the yt-dlp in the folder beside it, which answers with the system's version.
    QVERIFY2(output.contains("[YtDlpUpdater] Version probe: " + toolFolder), output.constData());
    QVERIFY2(output.contains("[YtDlpUpdater] 本地版本: " + systemVersion.trimmed()),
             output.constData());
    QCOMPARE(server.requestCount("/api/apple_token.php"), 1);
    QVERIFY(output.contains("Token 拉取成功"));
}

SONORIFT_TEST_MAIN(InstallTest)
#include "tst_install.moc"
