// The ten catalogues against the sources: every text meant for the user is in every
// catalogue, translated, with the same placeholders.
#include "catalog/trackinfo.h"
#include "config/languages.h"
#include "lists/trackitemwidget.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// One entry of a .ts file. An entry without a type attribute keeps both flags false, which stands
// for a finished translation still in use.
struct Message
{
    QString context;
    QString source;
    QString translation;
    bool unfinished = false;
    bool obsolete = false;
};

// Walks the XML once and returns the entries in file order. A file that cannot be opened gives an
// empty list, so callers that need content have to check for it.
QList<Message> readCatalogue(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    // Lives outside the entry because a context is named once, ahead of all its messages; each new
    // message copies the name read last.
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Starts from a blank entry, so no text or flag of the previous message can carry
            // over.
            current = Message{context, {}, {}, false, false};
        } else if (xml.name() == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            current.unfinished = type == QLatin1String("unfinished");
            // Both words mark a text that lupdate no longer found in the sources, so they count as
            // one state.
            current.obsolete =
                type == QLatin1String("obsolete") || type == QLatin1String("vanished");
            current.translation = xml.readElementText();
            // The source element comes before the translation in a .ts message, so the entry is
            // complete here.
            messages.append(current);
        }
    }
    return messages;
}

// Compares as a set, so order and repetition do not matter: "%1 of %2" and "%2: %1" both give {%1,
// %2}, while a translation that drops %2 gives {%1} and differs.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%\\d"));
    QSet<QString> found;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured());
    return found;
}

// The source folder is a string macro joined to the literal at compile time; the code "en" leads
// to resources/translations/Sonorift_en.ts below it.
QString cataloguePath(const QString &code)
{
    return QStringLiteral(SONORIFT_SOURCE_DIR "/resources/translations/Sonorift_%1.ts").arg(code);
}

} // namespace

class TranslationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogueIsComplete_data();
    void catalogueIsComplete();
    void catalogueCoversEverySourceText();
    void rowStatusRulesHoldInEveryLanguage_data();
    void rowStatusRulesHoldInEveryLanguage();
};

void TranslationsTest::catalogueIsComplete_data()
{
    QTest::addColumn<QString>("code");
    // One row per language, named by its code, so a failure tells which catalogue it is about.
    for (const QString &code : Languages::codes())
        QTest::newRow(qPrintable(code)) << code;
}

void TranslationsTest::catalogueIsComplete()
{
    QFETCH(QString, code);
    const QList<Message> messages = readCatalogue(cataloguePath(code));
    // An unreadable catalogue has no entries, and the loop below would then find no problems and
    // pass.
    QVERIFY(!messages.isEmpty());
    QStringList problems;
    for (const Message &message : messages) {
        const QString where = message.context + QStringLiteral(": ") + message.source;
        // Each entry is reported once, under the first reason that fits. The flags come first
        // because an unfinished entry often has an empty text and would otherwise be listed as
        // untranslated.
        if (message.obsolete)
            problems << QStringLiteral("obsolete ") + where;
        else if (message.unfinished)
            problems << QStringLiteral("unfinished ") + where;
        else if (message.translation.trimmed().isEmpty())
            problems << QStringLiteral("untranslated ") + where;
        else if (placeholders(message.translation) != placeholders(message.source))
            problems << QStringLiteral("placeholders differ ") + where;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// lupdate over the source folders finds no text the committed catalogues lack.
void TranslationsTest::catalogueCoversEverySourceText()
{
#ifdef Q_OS_WIN
    QSKIP("lupdate is the build machine's Linux tool, which a Windows program cannot run");
#endif
    const QString lupdate = QStringLiteral(SONORIFT_LUPDATE);
    if (!QFile::exists(lupdate))
        QSKIP("lupdate is not installed");
    QTemporaryDir scratch;
    const QString fresh = scratch.filePath(QStringLiteral("fresh.ts"));
    QProcess process;
    // The folder names passed to lupdate are relative and resolve against this directory.
    process.setWorkingDirectory(QStringLiteral(SONORIFT_SOURCE_DIR));
    // The target is a new file in an empty folder. lupdate merges into an existing catalogue, so a
    // fresh one holds just what the sources contain now.
    process.start(lupdate,
                  {"-silent", "-locations", "none", "-I", SONORIFT_SOURCE_DIR, "app", "catalog",
                   "pipeline", "lists", "updater", "links", "platform", "-ts", fresh});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);

    QSet<QString> committed;
    // A text is identified together with its context, since the same words can be translated
    // separately in two contexts. The control character keeps the halves apart: "AB" with "C" and
    // "A" with "BC" would otherwise give the same key.
    for (const Message &message : readCatalogue(cataloguePath(QStringLiteral("en"))))
        committed.insert(message.context + QLatin1Char('\x1f') + message.source);
    QStringList missing;
    for (const Message &message : readCatalogue(fresh)) {
        if (!committed.contains(message.context + QLatin1Char('\x1f') + message.source))
            missing << message.context + QStringLiteral(": ") + message.source;
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("missing from the catalogues:\n") + missing.join('\n')));
}

void TranslationsTest::rowStatusRulesHoldInEveryLanguage_data()
{
    QTest::addColumn<QString>("code");
    for (const QString &code : Languages::codes())
        QTest::newRow(qPrintable(code)) << code;
}

// The queue sets its own texts on a Converting row, and the row decides from its own
// catalogue whether the bar shows; the two catalogues must agree in every language.
void TranslationsTest::rowStatusRulesHoldInEveryLanguage()
{
    QFETCH(QString, code);
    QTranslator translator;
    // Loads the compiled catalogue from the program's resources, not the .ts file that the other
    // tests read.
    QVERIFY(
        translator.load(QStringLiteral(":/translations/translations/Sonorift_%1.qm").arg(code)));
    QCoreApplication::installTranslator(&translator);

    // Built after the translator is installed, so texts the row translates while it is constructed
    // are in the tested language too.
    TrackItemWidget row(TrackInfo{QStringLiteral("T"), QStringLiteral("A"), {}, {}, {}, {}});
    // Start from the opposite state, so a rule that leaves the bar alone is caught too.
    const auto shows = [&row](const QString &status) {
        row.setProgressVisible(false);
        row.setStatus(status);
        // The row is never shown, so isVisible() would be false in either case. isVisibleTo()
        // tells whether the bar would appear if the row did.
        return row.progressBar()->isVisibleTo(&row);
    };
    const auto hides = [&row](const QString &status) {
        row.setProgressVisible(true);
        row.setStatus(status);
        return !row.progressBar()->isVisibleTo(&row);
    };
    // Looks the text up under the context given by name, as the class of that name would. Without
    // a translation, Qt hands back the English source text.
    const auto tr = [](const char *context, const char *text) {
        return QCoreApplication::translate(context, text);
    };
    QStringList wrong;
    for (const char *text : {"Waiting to download...", "Downloading..."}) {
        if (!shows(tr("MainWindow", text)))
            wrong << QStringLiteral("MainWindow \"%1\" should show the bar")
                         .arg(tr("MainWindow", text));
    }
    if (!shows(tr("ProcessRunner", "Downloading...")))
        wrong << QStringLiteral("ProcessRunner \"%1\" should show the bar")
                     .arg(tr("ProcessRunner", "Downloading..."));
    for (const char *text : {"Download completed", "Download failed"}) {
        if (!hides(tr("MainWindow", text)))
            wrong << QStringLiteral("MainWindow \"%1\" should hide the bar")
                         .arg(tr("MainWindow", text));
    }
    // Taken out before the check, because a failing QVERIFY2 returns at once and the next language
    // should start without this one.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

SONORIFT_TEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
