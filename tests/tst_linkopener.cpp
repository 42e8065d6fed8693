/*
 * Checks what LinkOpener::open() returns, logs, hands to the browser and shows in a message box,
 * both for links that resolve and for links that do not. Each data row names a catalogue, which
 * cataloguePath() turns into a path for a LinkManager. init() puts recordUrl() in place of the
 * system's https handler, so an opened address lands in m_openedUrls. The expected log line and
 * the answer to the box are registered before open() is called, because both are used up during
 * that call. A second test repeats two of the failures with the English translation installed.
 */
#include "links/linkmanager.h"
#include "links/linkopener.h"
#include "tests/support/modalanswerer.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUrl>
#include <QWidget>

namespace {

// The https scheme matters: init() takes over that scheme and no other, so an address with another
// scheme would not reach recordUrl().
const QString kHost = QStringLiteral("https://sonorift.quillon.app");

void expectMessage(QtMsgType type, const QString &line)
{
    // ignoreMessage() does more than hide the line: the test fails if the line does not arrive,
    // and the whole text has to match. That is how a row checks its logging.
    QTest::ignoreMessage(type, line.toUtf8().constData());
}

} // namespace

class LinkOpenerTest : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Stands in for the browser.
    void recordUrl(const QUrl &url) { m_openedUrls.append(url); }

private Q_SLOTS:
    // QTest runs private slots as tests, apart from names it reserves such as init() and
    // cleanup(), which it calls around every data row. recordUrl() is a public slot and so is not
    // taken for a test.
    void init();
    void cleanup();

    void open_data();
    void open();
    void boxesAreTranslated_data();
    void boxesAreTranslated();

private:
    QString cataloguePath(const QString &name);

    // Shared by all rows and deleted with the test object, after the last test.
    QTemporaryDir m_folder;
    QList<QUrl> m_openedUrls;
};

QString LinkOpenerTest::cataloguePath(const QString &name)
{
    // Names a resource built into the program, so nothing is written to m_folder for it.
    if (name == QLatin1String("compiled"))
        return QStringLiteral(":/config/links.json");
    // For "missing" this path is returned before a file is made, so the LinkManager is pointed at
    // a file that does not exist.
    const QString path = m_folder.filePath(name + QStringLiteral(".json"));
    if (name == QLatin1String("missing"))
        return path;
    // An address the browser cannot be given.
    QFile file(path);
    // The conditions run in order: a name other than the three known ones stops the program at
    // once, so a misspelt row cannot pass unnoticed. The address opens a bracket for an IPv6 host
    // and never closes it, which QUrl rejects as invalid.
    if (name != QLatin1String("unopenable") ||
        !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(R"({"metadata": {"supported_languages": ["en"], "fallback_language": "en"},
                       "support": {"help": {"en": "http://[unclosed/help"}}})") < 0)
        qFatal("cannot write a test catalogue");
    // Leaving the function destroys file, which flushes and closes it before the caller reads the
    // catalogue.
    return path;
}

void LinkOpenerTest::init()
{
    // The same object serves every row, so addresses from the previous row would still be here.
    m_openedUrls.clear();
    // The slot is looked up by its name at run time. Renaming recordUrl() without changing this
    // string would still compile, but no address would be recorded.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "recordUrl");
}

void LinkOpenerTest::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void LinkOpenerTest::open_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("key");
    // When false, open() is given a null parent, and the rows then expect the same result and log
    // line but no message box.
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("url"); // handed to the browser, if any
    QTest::addColumn<int>("icon");    // of the message box; NoIcon: none
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("logType"); // the line that tells what happened
    QTest::addColumn<QString>("logLine");

    // QTest checks that each value has its column's type. The icon and logType columns are int, so
    // enum values are converted before they are streamed in.
    const int none = QMessageBox::NoIcon;
    const QString configTitle = QStringLiteral("配置错误");
    const QString configText =
        QStringLiteral("无法加载页面链接。\n\n请联系技术支持或重新安装软件。");
    const QString browserTitle = QStringLiteral("无法打开浏览器");
    const QString browserText =
        QStringLiteral("无法打开默认浏览器。\n\n请手动复制链接访问：\nhttp://[unclosed/help");

    const int debug = QtDebugMsg;
    const int warning = QtWarningMsg;
    const int critical = QtCriticalMsg;
    // On success the full address follows this prefix; when no address is found, the prefix below
    // is followed by the category and key, as in "nope / help".
    const QString opened = QStringLiteral("[LinkManager] ✓ 成功打开链接: ");
    const QString unavailable = QStringLiteral("[LinkManager] ✗ 无法打开链接: ");
    const QString noBrowser =
        QStringLiteral("[LinkManager] ⚠ 无法打开浏览器: http://[unclosed/help");

    QTest::newRow("help in ja") << "compiled"
                                << "ja_JP"
                                << "support"
                                << "help" << true << true << kHost + "/ja/help" << none << ""
                                << "" << debug << opened + kHost + "/ja/help";
    // A Hong Kong locale is expected to get the zh-tw page, so this row covers a locale whose name
    // differs from the language part of the address.
    QTest::newRow("contact in zh_TW")
        << "compiled"
        << "zh_HK"
        << "support"
        << "contact" << true << true << kHost + "/zh-tw/contact" << none << ""
        << "" << debug << opened + kHost + "/zh-tw/contact";
    QTest::newRow("help without parent")
        << "compiled"
        << "fr_FR"
        << "support"
        << "help" << false << true << kHost + "/fr/help" << none << ""
        << "" << debug << opened + kHost + "/fr/help";
    QTest::newRow("unknown category with parent")
        << "compiled"
        << "en_US"
        << "nope"
        << "help" << true << false << "" << int(QMessageBox::Critical) << configTitle << configText
        << critical << unavailable + "nope / help";
    QTest::newRow("unknown category without parent")
        << "compiled"
        << "en_US"
        << "nope"
        << "help" << false << false << "" << none << ""
        << "" << critical << unavailable + "nope / help";
    QTest::newRow("unknown key with parent")
        << "compiled"
        << "de_DE"
        << "support"
        << "nokey" << true << false << "" << int(QMessageBox::Critical) << configTitle << configText
        << critical << unavailable + "support / nokey";
    QTest::newRow("no catalogue with parent")
        << "missing"
        << "en_US"
        << "support"
        << "help" << true << false << "" << int(QMessageBox::Critical) << configTitle << configText
        << critical << unavailable + "support / help";
    // Here the address is found but cannot be opened, so a warning is expected rather than a
    // critical line, and the box shows the address for copying.
    QTest::newRow("browser fails with parent")
        << "unopenable"
        << "en_US"
        << "support"
        << "help" << true << false << "" << int(QMessageBox::Warning) << browserTitle << browserText
        << warning << noBrowser;
    QTest::newRow("browser fails without parent") << "unopenable"
                                                  << "en_US"
                                                  << "support"
                                                  << "help" << false << false << "" << none << ""
                                                  << "" << warning << noBrowser;
}

void LinkOpenerTest::open()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, locale);
    QFETCH(QString, category);
    QFETCH(QString, key);
    QFETCH(bool, withParent);
    QFETCH(bool, opened);
    QFETCH(QString, url);
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, logType);
    QFETCH(QString, logLine);

    LinkManager manager(cataloguePath(catalogue), locale);
    expectMessage(QtMsgType(logType), logLine);
    QWidget window;
    ModalAnswerer answerer;
    // No answer is registered for rows without a box; for those, seen() must stay empty further
    // down.
    if (icon != QMessageBox::NoIcon)
        answerer.answerMessageBox(QMessageBox::Ok);

    QCOMPARE(LinkOpener::open(manager, category, key, withParent ? &window : nullptr), opened);

    // An empty url column stands for no call to the browser, not for a call with an empty address.
    QCOMPARE(m_openedUrls, url.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(url)});
    QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join('\n')));
    if (icon == QMessageBox::NoIcon) {
        QCOMPARE(answerer.seen().size(), 0);
        return;
    }
    QCOMPARE(answerer.seen().size(), 1);
    const ModalAnswerer::Seen box = answerer.seen().at(0);
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QVERIFY(box.expected);
}

void LinkOpenerTest::boxesAreTranslated_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("logType");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // The log line is the same Chinese text as in open_data(), although the box is expected in
    // English: only the box goes through the translator.
    QTest::newRow("no address") << "missing" << int(QtCriticalMsg)
                                << "[LinkManager] ✗ 无法打开链接: support / help"
                                << "Configuration error"
                                << "Unable to load the page link.\n\nPlease contact technical "
                                   "support or reinstall the software.";
    QTest::newRow("no browser") << "unopenable" << int(QtWarningMsg)
                                << "[LinkManager] ⚠ 无法打开浏览器: http://[unclosed/help"
                                << "Unable to open browser"
                                << "Unable to open the default browser.\n\nPlease manually copy "
                                   "the link to visit:\nhttp://[unclosed/help";
}

// The boxes keep the translation context ("LinkManager") their texts have in the
// catalogues, so a language's catalogue still translates them.
void LinkOpenerTest::boxesAreTranslated()
{
    QFETCH(QString, catalogue);
    QFETCH(int, logType);
    QFETCH(QString, logLine);
    QFETCH(QString, title);
    QFETCH(QString, text);

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/translations/Sonorift_en.qm")));
    QCoreApplication::installTranslator(&translator);
    // QVERIFY and QCOMPARE return from the function when they fail, so the removal sits in a guard
    // that runs on every way out. It is declared after translator and therefore runs before
    // translator is destroyed.
    const auto removeTranslator =
        qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

    const LinkManager manager(cataloguePath(catalogue), QStringLiteral("en_US"));
    expectMessage(QtMsgType(logType), logLine);
    QWidget window;
    ModalAnswerer answerer;
    answerer.answerMessageBox(QMessageBox::Ok);
    QVERIFY(!LinkOpener::open(manager, QStringLiteral("support"), QStringLiteral("help"), &window));

    QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join('\n')));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, title);
    QCOMPARE(answerer.seen().at(0).text, text);
}

SONORIFT_TEST_MAIN(LinkOpenerTest)

#include "tst_linkopener.moc"
