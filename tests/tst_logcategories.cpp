/*
 * Runs one action from each of four components and checks that its log lines carry the component's
 * category and disappear once that category is switched off. init() installs collect() as the
 * message handler, which stores each line in g_lines, and cleanup() puts the earlier handler back.
 * Each row carries its action as a function, so the one test body can run it twice, before and
 * after the filter rule is set.
 */
#include "app/languagechoice.h"
#include "catalog/applemusicparser.h"
#include "catalog/applemusictokenmanager.h"
#include "links/linkmanager.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTest>
#include <QTranslator>

#include <functional>

// Each component logs under a category of its own, so a user or a test can switch one
// component's lines off and keep the others.
class LogCategoriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void componentLinesFollowTheirCategory_data();
    void componentLinesFollowTheirCategory();
};

namespace {

struct Line
{
    QString category;
    QString text;
};

// Global because a Qt message handler is a plain function pointer and cannot carry an object with
// it.
QList<Line> g_lines;
QtMessageHandler g_previousHandler = nullptr;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    g_lines.append({QString::fromLatin1(context.category), message});
}

using Action = std::function<void()>;

} // namespace

// Lets QTest store the function in a data column. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

void LogCategoriesTest::init()
{
    g_lines.clear();
    g_previousHandler = qInstallMessageHandler(collect);
}

void LogCategoriesTest::cleanup()
{
    qInstallMessageHandler(g_previousHandler);
    // Filter rules apply to the whole process, so a rule set for one row would otherwise outlast
    // it.
    QLoggingCategory::setFilterRules(QString());
}

void LogCategoriesTest::componentLinesFollowTheirCategory_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("marker"); // what the component's lines contain
    QTest::addColumn<Action>("action");

    QTest::newRow("start-up") << "sonorift.startup"
                              << "Language Initialization" << Action([] {
                                     QTranslator translator;
                                     QTranslator qtTranslator;
                                     LanguageChoice::applyAtStartup(translator, qtTranslator);
                                     // Both translators are locals of this action, so they are
                                     // taken out before the row's later steps run.
                                     QCoreApplication::removeTranslator(&translator);
                                     QCoreApplication::removeTranslator(&qtTranslator);
                                 });
    QTest::newRow("link catalogue")
        << "sonorift.linkmanager"
        << "[LinkManager]"
        << Action([] { LinkManager links(QStringLiteral(":/config/links.json"), "de_DE"); });
    QTest::newRow("token manager") << "sonorift.tokenmanager"
                                   << "[TokenManager]" << Action([] {
                                          AppleMusicTokenManager tokens;
                                          tokens.fetchToken(); // no endpoint is configured here
                                      });
    QTest::newRow("catalogue") << "sonorift.catalog"
                               << "https://example.org/x" << Action([] {
                                      AppleMusicParser parser;
                                      parser.parseUrl(QStringLiteral("https://example.org/x"));
                                  });
}

void LogCategoriesTest::componentLinesFollowTheirCategory()
{
    QFETCH(QString, category);
    QFETCH(QString, marker);
    QFETCH(Action, action);

    // Reads g_lines at the time of the call, so the same lambda serves both runs.
    const auto linesOf = [&] {
        QList<Line> found;
        for (const Line &line : std::as_const(g_lines))
            if (line.text.contains(marker))
                found.append(line);
        return found;
    };

    action();
    const QList<Line> shown = linesOf();
    // Without this check the loop below would pass on an empty list and prove nothing.
    QVERIFY(!shown.isEmpty());
    for (const Line &line : shown)
        QCOMPARE(line.category, category);

    // Switched off, the component says nothing, while another component still speaks.
    g_lines.clear();
    // For the catalogue row this gives "sonorift.catalog=false".
    QLoggingCategory::setFilterRules(category + QStringLiteral("=false"));
    action();
    // value(0) yields a default Line for an empty list, where at(0) would assert.
    QVERIFY2(linesOf().isEmpty(), qPrintable(linesOf().value(0).text));
    g_lines.clear();
    // This goes to Qt's default category, which the rule does not name. Its arrival shows that
    // collect() is still installed and that the silence above came from the rule.
    qWarning("another component");
    QCOMPARE(g_lines.size(), 1);
}

SONORIFT_TEST_GUILESS_MAIN(LogCategoriesTest)
#include "tst_logcategories.moc"
