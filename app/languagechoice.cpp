/*
 * Decides the interface language at start-up and installs the translations for it.
 * applyAtStartup() reads the stored code, lets choose() settle on one, and passes it to install(),
 * with English as the fallback. A successful install() records its code in languageInUse, which
 * inUse() hands to the title bar later.
 */
#include "app/languagechoice.h"

#include "config/languages.h"
#include "config/settingsstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace {

Q_LOGGING_CATEGORY(lcStartup, "sonorift.startup")

const QString kRule = QString(40, QLatin1Char('='));

// Chosen once at start-up; the language menu ticks it.
QString languageInUse;

} // namespace

QString LanguageChoice::catalogPath(const QString &code)
{
    return QStringLiteral(":/translations/translations/Sonorift_%1.qm").arg(code);
}

// A stored code wins; otherwise the system locale decides. "zh_HK" gives "zh_TW" and "zh_CN" gives
// "en", while "de_DE" is looked up in Languages by its prefix "de". The log lines are collected
// instead of written, so the function has no side effects.
LanguageChoice::Result LanguageChoice::choose(const QString &storedLanguage,
                                              const QString &systemLocaleName)
{
    Result result;
    if (!storedLanguage.isEmpty()) {
        // Taken as stored, even when no catalogue exists for it.
        result.code = storedLanguage;
        result.log << QStringLiteral("✓ Using user-configured language: ") + storedLanguage;
        return result;
    }

    const QString prefix = systemLocaleName.left(2);
    result.log << QStringLiteral("System language detected: ") + systemLocaleName;

    if (prefix == QLatin1String("zh")) {
        if (systemLocaleName == QLatin1String("zh_CN") ||
            systemLocaleName == QLatin1String("zh_SG")) {
            result.code = QStringLiteral("en");
            result.log << QStringLiteral("Simplified Chinese detected -> Using English");
        } else if (systemLocaleName == QLatin1String("zh_TW") ||
                   systemLocaleName == QLatin1String("zh_HK") ||
                   systemLocaleName == QLatin1String("zh_MO")) {
            result.code = QStringLiteral("zh_TW");
            result.log << QStringLiteral("Traditional Chinese detected -> Using zh_TW");
        } else {
            result.code = QStringLiteral("en");
        }
    } else {
        result.code = Languages::fromPrefix(prefix);
    }
    result.log << QStringLiteral("Auto-detected translation code: ") + result.code;
    return result;
}

bool LanguageChoice::install(QTranslator &translator, const QString &code)
{
    const QString path = catalogPath(code);
    qCDebug(lcStartup).noquote() << "Loading translation file:" << path;
    if (!QFile::exists(path)) {
        qCWarning(lcStartup).noquote() << "✗ Translation file not found:" << path;
        return false;
    }
    if (!translator.load(path)) {
        qCWarning(lcStartup).noquote() << "✗ Failed to load translation";
        return false;
    }
    QCoreApplication::installTranslator(&translator);
    // Set after loading has succeeded, so a failed attempt leaves the earlier code in place.
    languageInUse = code;
    qCDebug(lcStartup).noquote() << "✓ Translation loaded successfully:" << code;
    return true;
}

// Fails quietly, because Qt's own texts are English in the source and stay readable without a
// catalogue.
bool LanguageChoice::installQtCatalogue(QTranslator &qtTranslator, const QString &code)
{
    const QString path = QStringLiteral(":/translations/qt/qtbase_%1.qm").arg(code);
    if (!QFile::exists(path) || !qtTranslator.load(path))
        return false;
    QCoreApplication::installTranslator(&qtTranslator);
    return true;
}

QString LanguageChoice::applyAtStartup(QTranslator &translator, QTranslator &qtTranslator)
{
    qCDebug(lcStartup).noquote() << kRule;
    qCDebug(lcStartup).noquote() << "Cobaltwing - Language Initialization";
    qCDebug(lcStartup).noquote() << kRule;

    const QSettings settings = SettingsStore::open();
    const QString stored = settings.value(SettingsStore::kLanguageKey, QString()).toString();
    qCDebug(lcStartup).noquote() << "QSettings path:" << settings.fileName();
    qCDebug(lcStartup).noquote() << "User language from settings:" << stored;

    // The result is not written back to the settings. A language taken from the system is worked
    // out anew on each start until the user picks one in the menu.
    const Result choice = choose(stored, QLocale::system().name());
    for (const QString &line : choice.log)
        qCDebug(lcStartup).noquote() << line;

    QString code = choice.code;
    if (!install(translator, code) && code != QLatin1String("en")) {
        // Source texts are partly Chinese: without a catalogue the interface would mix two
        // languages.
        qCDebug(lcStartup).noquote() << "Falling back to English";
        code = QStringLiteral("en");
        // The result is not checked: if English does not load either, inUse() still answers "en",
        // the same code that is returned here.
        install(translator, code);
    }
    // Runs after the fallback, so the standard buttons follow the language the interface ended up
    // with and not the one first chosen.
    installQtCatalogue(qtTranslator, code);
    qCDebug(lcStartup).noquote() << kRule;
    return code;
}

QString LanguageChoice::inUse()
{
    return languageInUse.isEmpty() ? QStringLiteral("en") : languageInUse;
}
