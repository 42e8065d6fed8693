/*
 * Checks how a web address is found by category, key and language, and how the manager picks its
 * current language. Some tests read the catalogue compiled into the program, others small ones
 * that cataloguePath() writes to a temporary folder. Much of the behaviour is visible only in the
 * log, so expected lines are registered before the constructor or lookup that produces them. The
 * tests share the stored language, which is cleared before each row. The locale is handed in as a
 * string where a row needs a certain one; the real system locale is tried in a child process.
 */
#include "config/languages.h"
#include "config/settingsstore.h"
#include "links/linkmanager.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Written out here and not read from the catalogue, so a changed host there makes
// compiledAddresses() fail.
const QString kHost = QStringLiteral("https://sonorift.quillon.app");

// Catalogues a test can ask for by name.
const QHash<QString, QByteArray> kFixtures = {
    // Lacks languages and entries, and has an address that is not a string.
    {"partial", R"({"metadata": {"supported_languages": ["en", "ja", "de"],
                                 "fallback_language": "en"},
                    "support": {"help": {"en": "https://example.test/en/help",
                                         "de": "https://example.test/de/help"},
                                "contact": {"de": "https://example.test/de/contact"},
                                "faq": {"ja": 5, "en": 6}}})"},
    // Declares two languages and a fallback other than English.
    {"german", R"({"metadata": {"supported_languages": ["de", "en"], "fallback_language": "de"},
                   "support": {"help": {"de": "https://example.test/de/help"}}})"},
    {"not json", "{\"metadata\": "},
    {"array root", "[{\"metadata\": {}}]"},
};

// Each call accounts for one message with exactly this text. A line that is logged twice must be
// registered twice, and a registered line that never comes fails the test.
void expectMessage(QtMsgType type, const QString &line)
{
    QTest::ignoreMessage(type, line.toUtf8().constData());
}

// Empty when no language is stored, so it can be compared directly with the stored column of a
// row.
QString storedLanguage()
{
    return SettingsStore::open().value(SettingsStore::kLanguageKey).toString();
}

// An empty code removes the key instead of storing an empty value, which gives the state of a user
// who never chose.
void storeLanguage(const QString &code)
{
    QSettings settings = SettingsStore::open();
    if (code.isEmpty())
        settings.remove(SettingsStore::kLanguageKey);
    else
        settings.setValue(SettingsStore::kLanguageKey, code);
}

// The catalogue lists the interface languages in an order of its own; lookups only ask
// whether a code is there.
QStringList sorted(QStringList codes)
{
    // The list is passed by value, so the caller's order stays as it was. Duplicates are kept, so
    // a code listed twice still shows up in a comparison.
    codes.sort();
    return codes;
}

// The form of a code inside an address: zh_TW becomes zh-tw, while de stays de.
QString urlLanguage(const QString &code)
{
    return code.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

} // namespace

class LinkManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void compiledCatalogue();
    void compiledAddresses_data();
    void compiledAddresses();
    void instanceIsSharedAndParentless();
    void detectLanguage_data();
    void detectLanguage();
    void defaultConstructorReadsSystemLocale();
    void systemLocaleInChildProcess_data();
    void systemLocaleInChildProcess();
    void lookup_data();
    void lookup();
    void loadFailure_data();
    void loadFailure();
    void setLanguage_data();
    void setLanguage();

private:
    QString cataloguePath(const QString &name);

    // Holds the written catalogues; the folder and its contents go away with the test object.
    QTemporaryDir m_folder;
};

// Turns the name used in a data row into a path. "compiled" is the resource and "missing" a path
// where nothing is written; any other name is looked up in kFixtures and written out first.
QString LinkManagerTest::cataloguePath(const QString &name)
{
    if (name == QLatin1String("compiled"))
        return QStringLiteral(":/config/links.json");
    const QString path = m_folder.filePath(name + QStringLiteral(".json"));
    if (name == QLatin1String("missing"))
        return path;
    // Several rows use the same catalogue, so an existing file is overwritten.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(kFixtures.value(name)) < 0)
        qFatal("cannot write a test catalogue");
    // The QFile closes as this returns, so the text is on disk before a manager opens the path.
    return path;
}

// Runs before each row and also in the child process started below. A code left in the store would
// otherwise outrank the locale that a row passes in.
void LinkManagerTest::init()
{
    storeLanguage(QString());
}

void LinkManagerTest::compiledCatalogue()
{
    QFile file(QStringLiteral(":/config/links.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();

    const QJsonObject metadata = root.value("metadata").toObject();
    QCOMPARE(metadata.value("version").toString(), QStringLiteral("1.0.0"));
    QCOMPARE(metadata.value("last_updated").toString(), QStringLiteral("2025-01-08"));
    QCOMPARE(metadata.value("product").toString(), QStringLiteral("Sonorift"));
    // The catalogue and the program keep separate lists of languages; a language added to only one
    // of them fails here.
    QCOMPARE(sorted(metadata.value("supported_languages").toVariant().toStringList()),
             sorted(Languages::codes()));
    QCOMPARE(metadata.value("fallback_language").toString(), QStringLiteral("en"));

    QStringList categories = root.keys();
    categories.sort();
    // The lists of categories and keys are exact. A new entry has to be added here and should get
    // a row in compiledAddresses_data(), which has one for each of the nine keys.
    QCOMPARE(categories, QStringList({"menu", "metadata", "support", "website"}));
    // QJsonObject::keys() returns the keys sorted, so the expected lists must be in alphabetical
    // order.
    QCOMPARE(root.value("support").toObject().keys(),
             QStringList({"contact", "faq", "help", "tutorial"}));
    QCOMPARE(root.value("menu").toObject().keys(), QStringList({"about", "support", "updates"}));
    QCOMPARE(root.value("website").toObject().keys(), QStringList({"home", "product"}));
}

// The page column is the last part of the address, after the language. It often equals the key but
// is given separately, because it need not.
void LinkManagerTest::compiledAddresses_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("page");

    QTest::newRow("support/help") << "support"
                                  << "help"
                                  << "help";
    QTest::newRow("support/contact") << "support"
                                     << "contact"
                                     << "contact";
    QTest::newRow("support/tutorial") << "support"
                                      << "tutorial"
                                      << "tutorial";
    QTest::newRow("support/faq") << "support"
                                 << "faq"
                                 << "faq";
    QTest::newRow("menu/about") << "menu"
                                << "about"
                                << "about";
    QTest::newRow("menu/support") << "menu"
                                  << "support"
                                  << "support";
    QTest::newRow("menu/updates") << "menu"
                                  << "updates"
                                  << "updates";
    // The home page has no page name, so its address ends with the slash after the language.
    QTest::newRow("website/home") << "website"
                                  << "home"
                                  << "";
    QTest::newRow("website/product") << "website"
                                     << "product"
                                     << "product";
}

// Every key has its own page in all ten languages, on the one host.
void LinkManagerTest::compiledAddresses()
{
    QFETCH(QString, category);
    QFETCH(QString, key);
    QFETCH(QString, page);

    QFile file(QStringLiteral(":/config/links.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject addresses = QJsonDocument::fromJson(file.readAll())
                                      .object()
                                      .value(category)
                                      .toObject()
                                      .value(key)
                                      .toObject();
    // The count and the loop below work together: the loop finds each known code, and the count
    // rules out an entry for any other.
    QCOMPARE(addresses.size(), Languages::codes().size());

    // The current language is English here, but the lookups name their language, so the result
    // must not depend on it.
    const LinkManager manager(QStringLiteral(":/config/links.json"), QStringLiteral("en_US"));
    for (const QString &code : Languages::codes()) {
        // For support/help in zh_TW this gives the host followed by /zh-tw/help.
        const QString expected = kHost + '/' + urlLanguage(code) + '/' + page;
        // Read straight from the JSON. A missing entry gives an empty string and fails here,
        // whereas getLink() could hide the gap behind a fallback.
        QCOMPARE(addresses.value(code).toString(), expected);
        QCOMPARE(manager.getLink(category, key, code), expected);
        // StrictMode refuses a malformed address, where the default mode would try to mend it.
        QVERIFY(QUrl(expected, QUrl::StrictMode).isValid());
    }
}

void LinkManagerTest::instanceIsSharedAndParentless()
{
    LinkManager *first = LinkManager::instance();
    QVERIFY(first);
    QCOMPARE(LinkManager::instance(), first);
    // With no parent, no other QObject deletes the shared manager along with its children.
    QCOMPARE(first->parent(), nullptr);
    QCOMPARE(sorted(first->languages()), sorted(Languages::codes()));
}

void LinkManagerTest::detectLanguage_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("lines"); // the detection lines, in order

    // The line logged when the stored code is accepted. No system line goes with it, because the
    // locale is then not consulted.
    const auto user = [](const QString &code) {
        return QStringList{QStringLiteral("[LinkManager] 使用用户设置的语言: ") + code};
    };
    // The line logged when the locale decides. It shows the code the locale maps to before that
    // code is checked against the catalogue.
    const auto system = [](const QString &name, const QString &mapped) {
        return QStringList{
            QStringLiteral("[LinkManager] 系统语言: %1 -> 映射为: %2").arg(name, mapped)};
    };
    const QString none;

    QTest::newRow("stored ja") << "compiled"
                               << "ja"
                               << "fr_FR"
                               << "ja" << user("ja");
    QTest::newRow("stored zh_TW") << "compiled"
                                  << "zh_TW"
                                  << "en_US"
                                  << "zh_TW" << user("zh_TW");
    // zh_CN is not among the catalogue's languages, so the manager treats it as if nothing were
    // stored. LanguageChoice::choose() differs: it returns the stored zh_CN.
    QTest::newRow("stored zh_CN: system decides") << "compiled"
                                                  << "zh_CN"
                                                  << "de_DE"
                                                  << "de" << system("de_DE", "de");
    // "JA" does not match "ja", so the stored value is passed over and it_IT decides.
    QTest::newRow("stored code compared with case") << "compiled"
                                                    << "JA"
                                                    << "it_IT"
                                                    << "it" << system("it_IT", "it");
    QTest::newRow("fr_FR") << "compiled" << none << "fr_FR"
                           << "fr" << system("fr_FR", "fr");
    QTest::newRow("pt_BR") << "compiled" << none << "pt_BR"
                           << "pt" << system("pt_BR", "pt");
    QTest::newRow("ko_KR") << "compiled" << none << "ko_KR"
                           << "ko" << system("ko_KR", "ko");
    QTest::newRow("nl_BE") << "compiled" << none << "nl_BE"
                           << "nl" << system("nl_BE", "nl");
    QTest::newRow("zh_TW") << "compiled" << none << "zh_TW"
                           << "zh_TW" << system("zh_TW", "zh_TW");
    QTest::newRow("zh_HK") << "compiled" << none << "zh_HK"
                           << "zh_TW" << system("zh_HK", "zh_TW");
    // Only zh_TW and zh_HK map to Traditional Chinese here. LanguageChoice::choose() also sends
    // zh_MO to zh_TW, so the two must not be assumed to agree on each locale.
    QTest::newRow("zh_MO is not Traditional here") << "compiled" << none << "zh_MO"
                                                   << "en" << system("zh_MO", "en");
    QTest::newRow("zh_CN") << "compiled" << none << "zh_CN"
                           << "en" << system("zh_CN", "en");
    QTest::newRow("zh_SG") << "compiled" << none << "zh_SG"
                           << "en" << system("zh_SG", "en");
    QTest::newRow("sv_SE") << "compiled" << none << "sv_SE"
                           << "en" << system("sv_SE", "en");
    QTest::newRow("C") << "compiled" << none << "C"
                       << "en" << system("C", "en");
    // The prefix of a locale is lower-cased before it is matched, unlike a stored code, and unlike
    // in LanguageChoice::choose().
    QTest::newRow("prefix lower-cased") << "compiled" << none << "DE_de"
                                        << "de" << system("DE_de", "de");
    // The mapping does not look at the catalogue: fr_FR first becomes fr. This catalogue has only
    // de and en, so a second step replaces fr with its fallback, de.
    QTest::newRow("mapped code not in catalogue: its fallback")
        << "german" << none << "fr_FR"
        << "de"
        << system("fr_FR", "fr") + QStringList{"[LinkManager] 不支持的语言，使用回退语言: de"};
    // The stored ja is dropped because this catalogue lacks it. The locale then gives en, which
    // the catalogue does declare, so its fallback de is not used.
    QTest::newRow("stored code not in catalogue") << "german"
                                                  << "ja"
                                                  << "en_US"
                                                  << "en" << system("en_US", "en");
}

void LinkManagerTest::detectLanguage()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, stored);
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QStringList, lines);

    // Detection happens in the constructor, so the store and the expected messages must be ready
    // before the manager is built.
    storeLanguage(stored);
    for (const QString &line : lines)
        expectMessage(QtDebugMsg, line);
    expectMessage(QtDebugMsg, QStringLiteral("[LinkManager] 当前语言: ") + language);

    const LinkManager manager(cataloguePath(catalogue), locale);
    QCOMPARE(manager.language(), language);
    // Detection never writes the store.
    QCOMPARE(storedLanguage(), stored);
}

// Also run in a child process whose LC_ALL the parent chooses.
void LinkManagerTest::defaultConstructorReadsSystemLocale()
{
    // Taken from Qt and not written down, so the test holds under whatever locale it is run.
    const QString name = QLocale::system().name();
    // A pattern, because the code this locale maps to is not known here; \S+ only asks that there
    // is one. The locale name is escaped so that it is matched literally.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^\\[LinkManager\\] 系统语言: ") +
                                            QRegularExpression::escape(name) +
                                            QStringLiteral(" -> 映射为: \\S+$")));
    // Nothing may be stored at this point, or the manager would log the user's language and the
    // registered system line would never come. init() has seen to that.
    const LinkManager manager;
    QCOMPARE(sorted(manager.languages()), sorted(Languages::codes()));
}

void LinkManagerTest::systemLocaleInChildProcess_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");

    QTest::newRow("fr_FR") << "fr_FR.UTF-8"
                           << "fr";
    QTest::newRow("zh_MO") << "zh_MO.UTF-8"
                           << "en";
    QTest::newRow("zh_HK") << "zh_HK.UTF-8"
                           << "zh_TW";
}

// QLocale::system() is fixed once the application exists, so the real path runs where the
// locale is set before start-up.
void LinkManagerTest::systemLocaleInChildProcess()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
#ifdef Q_OS_WIN
    QSKIP("a Windows program takes its locale from the user's settings, not LC_ALL/LANG");
#endif

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program with the name of one slot, so the child runs that test alone.
    // The child's log is then the only link back to this process.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("defaultConstructorReadsSystemLocale")});
    QVERIFY(child.waitForFinished(30000));
    const QString output = QString::fromUtf8(child.readAll());
    // A crash and a failed test are both caught here, and the child's output is shown as the
    // reason.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    // The child does not register this line as expected, so Qt Test prints it with the test's name
    // in front. The line break at the end keeps a code from matching as the start of a longer one.
    QVERIFY2(output.contains(QStringLiteral("QDEBUG : LinkManagerTest::"
                                            "defaultConstructorReadsSystemLocale() "
                                            "sonorift.linkmanager: [LinkManager] 当前语言: ") +
                             language + '\n'),
             qPrintable(output));
    // An exit code of 0 would also come from a skipped test; this line shows that it ran and
    // passed.
    QVERIFY2(output.contains(QStringLiteral("PASS   : LinkManagerTest::"
                                            "defaultConstructorReadsSystemLocale()")),
             qPrintable(output));
}

void LinkManagerTest::lookup_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("locale"); // decides the current language
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("criticals");

    const QString unreachable = QStringLiteral("[LinkManager] ✗ 无法获取链接: ");
    const QString check = QStringLiteral("[LinkManager] ✗ 请检查 links.json 配置文件！");

    // The simple case: the current language has an entry, so nothing is logged above debug level.
    QTest::newRow("entry for the language")
        << "partial"
        << "de_DE"
        << "support"
        << "help"
        << "https://example.test/de/help" << QStringList() << QStringList();
    // The help entry has en and de only. For ja one warning is logged and the catalogue's
    // fallback, en, supplies the address.
    QTest::newRow("missing language: English entry")
        << "partial"
        << "ja_JP"
        << "support"
        << "help"
        << "https://example.test/en/help"
        << QStringList{"[LinkManager] 语言 ja 不存在，使用回退语言: en"} << QStringList();
    // The fallback is the one the catalogue names, which is de here, and not English as such.
    QTest::newRow("missing language: the catalogue's fallback")
        << "german"
        << "en_US"
        << "support"
        << "help"
        << "https://example.test/de/help"
        << QStringList{"[LinkManager] 语言 en 不存在，使用回退语言: de"} << QStringList();
    // Only a German address exists, and it is not offered. The first lookup fails for ja and for
    // the fallback en. getLink() then tries again with en and fails the same way, hence the line
    // given twice, followed by the two closing ones.
    QTest::newRow("neither language nor fallback")
        << "partial"
        << "ja_JP"
        << "support"
        << "contact"
        << "" << QStringList{"[LinkManager] ⚠ 无法获取 support / contact 的 ja 版本，降级到 en"}
        << QStringList{"[LinkManager] 无法找到链接: support / contact",
                       "[LinkManager] 无法找到链接: support / contact",
                       unreachable + "support / contact", check};
    // Entries exist for both languages, so neither lookup reports a missing link. The numbers 5
    // and 6 give no address, though, so getLink() still steps down to en and ends with the closing
    // lines.
    QTest::newRow("address not a string, fallback not a string either")
        << "partial"
        << "ja_JP"
        << "support"
        << "faq"
        << "" << QStringList{"[LinkManager] ⚠ 无法获取 support / faq 的 ja 版本，降级到 en"}
        << QStringList{unreachable + "support / faq", check};
    // The category is reported once per lookup. The second lookup takes place although the current
    // language is already en.
    QTest::newRow("unknown category")
        << "partial"
        << "en_US"
        << "nope"
        << "help"
        << ""
        << QStringList{"[LinkManager] 类别不存在: nope",
                       "[LinkManager] ⚠ 无法获取 nope / help 的 en 版本，降级到 en",
                       "[LinkManager] 类别不存在: nope"}
        << QStringList{unreachable + "nope / help", check};
    QTest::newRow("unknown key")
        << "partial"
        << "en_US"
        << "support"
        << "nokey"
        << ""
        << QStringList{"[LinkManager] 键不存在: nokey in category: support",
                       "[LinkManager] ⚠ 无法获取 support / nokey 的 en 版本，降级到 en",
                       "[LinkManager] 键不存在: nokey in category: support"}
        << QStringList{unreachable + "support / nokey", check};
}

void LinkManagerTest::lookup()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, locale);
    QFETCH(QString, category);
    QFETCH(QString, key);
    QFETCH(QString, address);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, criticals);

    // Built before any message is registered, so what the constructor logs does not mix with the
    // lookup under test.
    const LinkManager manager(cataloguePath(catalogue), locale);
    for (const QString &line : warnings)
        expectMessage(QtWarningMsg, line);
    for (const QString &line : criticals)
        expectMessage(QtCriticalMsg, line);
    // From here on a warning that is not registered above fails the row, which makes the warnings
    // column a complete list and not just a minimum.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

    QCOMPARE(manager.getLink(category, key), address);
}

void LinkManagerTest::loadFailure_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("reason");

    // A pattern, because the end of the line is the system's own error text, which differs by
    // platform; the \S asks that it is not blank.
    QTest::newRow("missing file") << "missing"
                                  << "^\\[LinkManager\\] 无法打开 links\\.json: \\S.*$";
    QTest::newRow("not JSON") << "not json"
                              << "^\\[LinkManager\\] JSON 格式错误$";
    // Valid JSON, but an array at the root has no categories, so it is reported in the same way as
    // text that cannot be parsed.
    QTest::newRow("root not an object") << "array root"
                                        << "^\\[LinkManager\\] JSON 格式错误$";
}

void LinkManagerTest::loadFailure()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, reason);

    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(reason));
    expectMessage(QtCriticalMsg, QStringLiteral("[LinkManager] 加载链接配置失败！"));
    // Without a catalogue the list of languages is empty. The de found from de_DE is therefore not
    // in it, and the built-in fallback en takes its place.
    expectMessage(QtDebugMsg, QStringLiteral("[LinkManager] 不支持的语言，使用回退语言: en"));
    LinkManager manager(cataloguePath(catalogue), QStringLiteral("de_DE"));

    QCOMPARE(manager.languages(), QStringList());
    QCOMPARE(manager.fallback(), QStringLiteral("en"));
    QCOMPARE(manager.language(), QStringLiteral("en"));
    // The manager stays usable after a failed load: a lookup returns an empty string.
    QCOMPARE(manager.getLink(QStringLiteral("support"), QStringLiteral("help")), QString());
}

void LinkManagerTest::setLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("changes");

    QTest::newRow("supported") << "fr" << true;
    QTest::newRow("Traditional Chinese") << "zh_TW" << true;
    // A supported code that changes nothing: it is neither announced nor stored.
    QTest::newRow("current code") << "en" << false;
    QTest::newRow("unsupported") << "zh_CN" << false;
    QTest::newRow("case differs") << "FR" << false;
    // An empty code counts as an unsupported one; it does not clear the stored choice or return to
    // the system's language.
    QTest::newRow("empty") << "" << false;
}

void LinkManagerTest::setLanguage()
{
    QFETCH(QString, code);
    QFETCH(bool, changes);

    LinkManager manager(QStringLiteral(":/config/links.json"), QStringLiteral("en_US"));
    // The starting point the rows rely on; "en" counts as no change only because of it.
    QCOMPARE(manager.language(), QStringLiteral("en"));
    QSignalSpy spy(&manager, &LinkManager::languageChanged);
    const bool supported = Languages::codes().contains(code);
    // The warning belongs to codes that are refused. For "en", which is supported but already
    // current, none is expected.
    if (!supported)
        expectMessage(QtWarningMsg, QStringLiteral("[LinkManager] 不支持的语言: ") + code);

    manager.setLanguage(code);

    const QString current = changes ? code : QStringLiteral("en");
    QCOMPARE(manager.language(), current);
    QCOMPARE(spy.size(), changes ? 1 : 0);
    if (changes)
        QCOMPARE(spy.at(0).at(0).toString(), code);
    // init() left nothing stored, so a refused or unchanged code must leave the store empty, while
    // an accepted one is written at once.
    QCOMPARE(storedLanguage(), changes ? code : QString());
    // Lookups without a language follow the change straight away: after zh_TW the address contains
    // /zh-tw/help, and after a refused code still /en/help.
    QCOMPARE(manager.getLink(QStringLiteral("support"), QStringLiteral("help")),
             kHost + '/' + urlLanguage(current) + QStringLiteral("/help"));
}

// The class is declared in this .cpp file, so the code that moc generates for it has to be
// included here, after the class.
SONORIFT_TEST_GUILESS_MAIN(LinkManagerTest)

#include "tst_linkmanager.moc"
