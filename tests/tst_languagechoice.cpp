#include "app/languagechoice.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTranslator>

class LanguageChoiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choose_data();
    void choose();
    void everyCatalogueIsCompiledIn();
    void unknownStoredCodeLeavesSourceTexts();
    void systemLocaleChoosesCatalogueInChildProcess_data();
    void systemLocaleChoosesCatalogueInChildProcess();
};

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
    QTest::newRow("other zh") << none << "zh_MY"
                              << "en" << none << true;
    QTest::newRow("sv_SE") << none << "sv_SE"
                           << "en" << none << true;
    QTest::newRow("C locale") << none << "C"
                              << "en" << none << true;
    QTest::newRow("prefix case kept") << none << "DE_de"
                                      << "en" << none << true;
    QTest::newRow("stored ja") << "ja"
                               << "en_US"
                               << "ja" << none << false;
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
    QCOMPARE(result.log, expected);
}

void LanguageChoiceTest::everyCatalogueIsCompiledIn()
{
    const QStringList codes = {QStringLiteral("en"), QStringLiteral("zh_TW"), QStringLiteral("ja"),
                               QStringLiteral("ko"), QStringLiteral("fr"),    QStringLiteral("de"),
                               QStringLiteral("es"), QStringLiteral("pt"),    QStringLiteral("it"),
                               QStringLiteral("nl")};
    for (const QString &code : codes) {
        QTranslator translator;
        QVERIFY2(translator.load(LanguageChoice::catalogPath(code)), qPrintable(code));
        QCOMPARE(translator.language().isEmpty(), false);
        // Each catalogue translates the window's own texts.
        const QString text = translator.translate("MainWindow", "Start Download");
        QVERIFY2(!text.isEmpty(), qPrintable(code));
    }
    QVERIFY(!QFile::exists(LanguageChoice::catalogPath(QStringLiteral("zh_CN"))));

    // Qt's own standard buttons follow the language too.
    QTranslator qtTranslator;
    if (!LanguageChoice::installQtCatalogue(qtTranslator, QStringLiteral("de")))
        QSKIP("Qt's own catalogues are not installed (qt6-translations-l10n)");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QCoreApplication::removeTranslator(&qtTranslator);
}

void LanguageChoiceTest::unknownStoredCodeLeavesSourceTexts()
{
    {
        QSettings settings(QStringLiteral("Quillon"), QStringLiteral("Sonorift"));
        settings.setValue(QStringLiteral("language"), QStringLiteral("xx"));
    }
    QTest::ignoreMessage(
        QtWarningMsg, "✗ Translation file not found: :/translations/translations/Sonorift_xx.qm");
    QTranslator translator;
    QTranslator qtTranslator;
    QCOMPARE(LanguageChoice::applyAtStartup(translator, qtTranslator), QStringLiteral("xx"));
    QVERIFY(qtTranslator.isEmpty());
    QVERIFY(translator.isEmpty());
    QCOMPARE(QCoreApplication::translate("MainWindow", "Start Download"),
             QStringLiteral("Start Download"));
    QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift"))
        .remove(QStringLiteral("language"));
}

void LanguageChoiceTest::systemLocaleChoosesCatalogueInChildProcess_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("code");
    QTest::newRow("German") << QByteArray("de_DE.UTF-8") << QStringLiteral("de");
    QTest::newRow("Hong Kong") << QByteArray("zh_HK.UTF-8") << QStringLiteral("zh_TW");
}

// The real program, started as a user would, picks its catalogue from LANG/LC_ALL.
void LanguageChoiceTest::systemLocaleChoosesCatalogueInChildProcess()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, code);
    const QString binary = QStringLiteral(SONORIFT_BINARY);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("default.debug=true"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(binary, {});
    QVERIFY(child.waitForStarted());

    QByteArray output;
    const QByteArray expected = "✓ Translation loaded successfully: " + code.toUtf8();
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAll()).contains("MainWindow 初始化完成"), 60000);
    child.kill();
    child.waitForFinished();
    QVERIFY2(output.contains(expected), output.constData());
    QVERIFY(output.contains("System language detected: " + locale.left(5)));
}

SONORIFT_TEST_MAIN(LanguageChoiceTest)
#include "tst_languagechoice.moc"
