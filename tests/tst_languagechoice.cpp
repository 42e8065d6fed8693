/*
 * Checks how a stored language code and a system locale lead to the translation catalogue in use.
 * The decision alone is run from a table, and the compiled-in catalogues are compared with the
 * list of language codes. The start-up step is run twice over: in this process with a code that
 * has no catalogue, and in the real program as a child process whose log is read. The tests share
 * one key in the settings store, which has to be gone again before the next row starts.
 */
#include "app/languagechoice.h"
#include "config/languages.h"
#include "config/settingsstore.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTranslator>

class LanguageChoiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void settingsStoreIsTheUsers();
    void choose_data();
    void choose();
    void everyCatalogueIsCompiledIn();
    void unknownStoredCodeGetsEnglish_data();
    void unknownStoredCodeGetsEnglish();
    void startupChoosesCatalogueInChildProcess_data();
    void startupChoosesCatalogueInChildProcess();
};

// Qt Test calls this after each data row, also after a failed one, so a code stored by one row
// cannot decide the language of the next.
void LanguageChoiceTest::cleanup()
{
    SettingsStore::open().remove(SettingsStore::kLanguageKey);
}

// Users' stored choices are found under these names and this key.
void LanguageChoiceTest::settingsStoreIsTheUsers()
{
    const QSettings settings = SettingsStore::open();
    QCOMPARE(settings.organizationName(), QStringLiteral("Quillon"));
    QCOMPARE(settings.applicationName(), QStringLiteral("Sonorift"));
    QCOMPARE(settings.scope(), QSettings::UserScope);
    QCOMPARE(settings.format(), QSettings::NativeFormat);
    // Compared with a literal because the other tests go through the constant and would still pass
    // if its text changed.
    QCOMPARE(QString(SettingsStore::kLanguageKey), QStringLiteral("language"));
}

// An empty stored column stands for a user who never chose a language. Those are also the rows
// with autoDetected set, as a stored code skips detection altogether.
void LanguageChoiceTest::choose_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("extraLine"); // the zh line, if any
    QTest::addColumn<bool>("autoDetected");

    const QString none;
    QTest::newRow("de_DE") << none << "de_DE"
                           << "de" << none << true;
    QTest::newRow("pt_BR") << none << "pt_BR"
                           << "pt" << none << true;
    QTest::newRow("en_US") << none << "en_US"
                           << "en" << none << true;
    // zh_CN and zh_SG end at English like an unsupported language, but with a log line of their
    // own that says why.
    QTest::newRow("zh_CN") << none << "zh_CN"
                           << "en"
                           << "Simplified Chinese detected -> Using English" << true;
    QTest::newRow("zh_SG") << none << "zh_SG"
                           << "en"
                           << "Simplified Chinese detected -> Using English" << true;
    QTest::newRow("zh_TW") << none << "zh_TW"
                           << "zh_TW"
                           << "Traditional Chinese detected -> Using zh_TW" << true;
    QTest::newRow("zh_HK") << none << "zh_HK"
                           << "zh_TW"
                           << "Traditional Chinese detected -> Using zh_TW" << true;
    QTest::newRow("zh_MO") << none << "zh_MO"
                           << "zh_TW"
                           << "Traditional Chinese detected -> Using zh_TW" << true;
    // The region decides, not the zh prefix: zh_MY is in neither the Simplified nor the
    // Traditional group, so it gets plain English and no extra line.
    QTest::newRow("other zh") << none << "zh_MY"
                              << "en" << none << true;
    QTest::newRow("sv_SE") << none << "sv_SE"
                           << "en" << none << true;
    QTest::newRow("C locale") << none << "C"
                              << "en" << none << true;
    // The prefix is compared as it stands. "DE" is not "de", so the result is English and not
    // German.
    QTest::newRow("prefix case kept") << none << "DE_de"
                                      << "en" << none << true;
    QTest::newRow("stored ja") << "ja"
                               << "en_US"
                               << "ja" << none << false;
    // choose() hands a stored code back unchecked, even one without a catalogue. Turning it into
    // English is left to applyAtStartup(), tested further down.
    QTest::newRow("stored xx") << "xx"
                               << "de_DE"
                               << "xx" << none << false;
    QTest::newRow("stored zh_CN") << "zh_CN"
                                  << "en_US"
                                  << "zh_CN" << none << false;
}

void LanguageChoiceTest::choose()
{
    QFETCH(QString, stored);
    QFETCH(QString, locale);
    QFETCH(QString, code);
    QFETCH(QString, extraLine);
    QFETCH(bool, autoDetected);

    const LanguageChoice::Result result = LanguageChoice::choose(stored, locale);
    QCOMPARE(result.code, code);

    // The expected log is rebuilt from the row. For zh_HK it has three lines: the detected locale,
    // the Traditional Chinese line and the code zh_TW. For a stored ja it has only the
    // user-configured line.
    QStringList expected;
    if (!stored.isEmpty()) {
        expected << QStringLiteral("✓ Using user-configured language: ") + stored;
    } else {
        expected << QStringLiteral("System language detected: ") + locale;
        if (!extraLine.isEmpty())
            expected << extraLine;
    }
    if (autoDetected)
        expected << QStringLiteral("Auto-detected translation code: ") + code;
    // The lists are compared whole, so a missing, additional or reordered line fails the row.
    QCOMPARE(result.log, expected);
}

void LanguageChoiceTest::everyCatalogueIsCompiledIn()
{
    const QStringList &codes = Languages::codes();
    // The build has a list of its own: it compiles in one catalogue per code, and no other.
    QStringList expected;
    for (const QString &code : codes)
        expected.append(QFileInfo(LanguageChoice::catalogPath(code)).fileName());
    // The code list has an order of its own while entryList() sorts by name, so both sides must be
    // sorted before they can be compared.
    expected.sort();
    QCOMPARE(
        QDir(QStringLiteral(":/translations/translations")).entryList(QDir::NoFilter, QDir::Name),
        expected);
    for (const QString &code : codes) {
        QTranslator translator;
        QVERIFY2(translator.load(LanguageChoice::catalogPath(code)), qPrintable(code));
        // A catalogue can load and still carry no target language; language() is then empty.
        QCOMPARE(translator.language().isEmpty(), false);
        // Each catalogue translates the window's own texts.
        const QString text = translator.translate("MainWindow", "Start Download");
        // The translator is asked directly, since it answers with an empty string for a text it
        // lacks. QCoreApplication::translate() would give back the source text, which looks like a
        // translation.
        QVERIFY2(!text.isEmpty(), qPrintable(code));
    }
    // choose() can return zh_CN when it is stored, yet there is no such catalogue.
    // unknownStoredCodeGetsEnglish() depends on that.
    QVERIFY(!QFile::exists(LanguageChoice::catalogPath(QStringLiteral("zh_CN"))));

    // Qt's own standard buttons follow the language too.
    QTranslator qtTranslator;
    // A false result means that Qt's catalogue for German could not be put in place, which depends
    // on the machine, so the check is skipped and not failed.
    if (!LanguageChoice::installQtCatalogue(qtTranslator, QStringLiteral("de")))
        QSKIP("Qt's own catalogues are not installed (qt6-translations-l10n)");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QCoreApplication::removeTranslator(&qtTranslator);
}

void LanguageChoiceTest::unknownStoredCodeGetsEnglish_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("no such language") << "xx";
    QTest::newRow("Simplified Chinese, hand-edited") << "zh_CN";
}

void LanguageChoiceTest::unknownStoredCodeGetsEnglish()
{
    QFETCH(QString, stored);
    SettingsStore::open().setValue(SettingsStore::kLanguageKey, stored);
    // The message is compared as UTF-8 on every platform.
    const QByteArray warning =
        ("✗ Translation file not found: :/translations/translations/Sonorift_" + stored + ".qm")
            .toUtf8();
    // Has to be registered before the call that logs it. Qt Test also fails the row if the message
    // never comes, so this proves that the stored code was really tried first.
    QTest::ignoreMessage(QtWarningMsg, warning.constData());
    QTranslator translator;
    QTranslator qtTranslator;
    // The returned code is the one that took effect, not the stored one: "xx" goes in and "en"
    // comes out.
    QCOMPARE(LanguageChoice::applyAtStartup(translator, qtTranslator), QStringLiteral("en"));
    // A failing QCOMPARE leaves the slot at once, so the removal is tied to the scope and not
    // written as a last statement.
    const auto removeTranslator =
        qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    QCOMPARE(LanguageChoice::inUse(), QStringLiteral("en"));
    // English whole: the texts written in Chinese in the source are English too.
    QCOMPARE(QCoreApplication::translate("MainWindow", "选择保存路径"),
             QStringLiteral("Select save path"));
    // This text is English in the source and reads the same without a catalogue. The Chinese one
    // above is what shows that the English catalogue is installed.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Start Download"),
             QStringLiteral("Start Download"));
    // The stored value is the user's; start-up never writes it.
    QCOMPARE(SettingsStore::open().value(SettingsStore::kLanguageKey).toString(), stored);
}

void LanguageChoiceTest::startupChoosesCatalogueInChildProcess_data()
{
    QTest::addColumn<QString>("stored");    // empty: nothing stored
    QTest::addColumn<QByteArray>("locale"); // LANG and LC_ALL; empty: the child inherits ours
    QTest::addColumn<QString>("code");

    QTest::newRow("German") << QString() << QByteArray("de_DE.UTF-8") << QStringLiteral("de");
    QTest::newRow("Hong Kong") << QString() << QByteArray("zh_HK.UTF-8") << QStringLiteral("zh_TW");
    // The same user, so the same system locale as this process.
    QTest::newRow("user's locale")
        << QString() << QByteArray() << LanguageChoice::choose({}, QLocale::system().name()).code;
    // Store and locale disagree on purpose, so that the row shows which of them wins.
    QTest::newRow("stored ja over German")
        << QStringLiteral("ja") << QByteArray("de_DE.UTF-8") << QStringLiteral("ja");
}

// The real program, started as a user would, picks its catalogue from the stored language
// (the registry on Windows, the settings file elsewhere) or else from the system locale.
void LanguageChoiceTest::startupChoosesCatalogueInChildProcess()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, locale);
    QFETCH(QString, code);
#ifndef SONORIFT_BINARY
    QSKIP("the program is not built (SONORIFT_GUI=OFF)");
#else
#ifdef Q_OS_WIN
    // Two rows remain on Windows: the one with a stored code and the one that inherits the user's
    // locale.
    if (stored.isEmpty() && !locale.isEmpty())
        QSKIP("a Windows program takes its locale from the user's settings, not LANG/LC_ALL");
#endif
    QSettings settings = SettingsStore::open();
    if (!stored.isEmpty()) {
        settings.setValue(SettingsStore::kLanguageKey, stored);
        // The child reads the store while this object is still alive, so the value must be written
        // out before the child starts.
        settings.sync();
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!locale.isEmpty()) {
        // Both variables are replaced, because an inherited LC_ALL would outweigh LANG.
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    }
    // Lets the GUI program start on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
    // A GUI program on Windows logs to the debugger channel unless told otherwise.
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(SONORIFT_BINARY), {});
    QVERIFY(child.waitForStarted());

    // The log is in the local 8-bit encoding: UTF-8 on Linux, the ANSI code page on Windows
    // (where ✓ and Chinese become '?'); expected lines go through the same conversion.
    const auto logged = [](const QString &line) { return line.toLocal8Bit(); };
    QByteArray output;
    const QByteArray ready = logged(QStringLiteral("MainWindow 初始化完成"));
    // readAll() hands each byte over once and a line can arrive in pieces, so the output is added
    // up over the polls. The wait ends as soon as the line is there; 60 seconds is only the upper
    // limit.
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAll()).contains(ready), 60000);
    // The program would go on running its window, so it is killed and its exit status is not
    // looked at. Nothing is read after this, so the lines checked below must have arrived by now.
    child.kill();
    child.waitForFinished();

    // Shows that the child opened the same store as this process; without that, a stored code
    // would never reach it.
    QVERIFY2(output.contains(logged(QStringLiteral("QSettings path: ") + settings.fileName())),
             output.constData());
    // left(5) cuts "de_DE.UTF-8" down to "de_DE", the form in which the program logs the locale
    // name.
    const QString reason = stored.isEmpty()
                               ? QStringLiteral("System language detected: ") +
                                     (locale.isEmpty() ? QLocale::system().name()
                                                       : QString::fromLatin1(locale.left(5)))
                               : QStringLiteral("✓ Using user-configured language: ") + stored;
    QVERIFY2(output.contains(logged(reason)), output.constData());
    QVERIFY2(output.contains(logged(QStringLiteral("✓ Translation loaded successfully: ") + code)),
             output.constData());
#endif
}

SONORIFT_TEST_GUILESS_MAIN(LanguageChoiceTest)
#include "tst_languagechoice.moc"
