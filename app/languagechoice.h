#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

// The interface language is picked once per process, from the stored "language"
// value or else from the system locale. `choose` is pure so that every branch can be
// tested from a table; `install` loads the matching compiled catalogue.
class LanguageChoice
{
public:
    struct Result
    {
        QString code;
        QStringList log; // the debug lines, in the order they are written
    };

    static QString catalogPath(const QString &code);
    static Result choose(const QString &storedLanguage, const QString &systemLocaleName);

    // Reads the settings, logs the whole language block and installs the catalogue into
    // `translator`, and Qt's own texts (standard buttons) into `qtTranslator`; both must
    // outlive the event loop. A code without a usable catalogue gets the English one, so
    // the interface is never half translated. Returns the code in use.
    static QString applyAtStartup(QTranslator &translator, QTranslator &qtTranslator);

    // The code whose catalogue this process installed last, "en" before any was.
    static QString inUse();
    static bool installQtCatalogue(QTranslator &qtTranslator, const QString &code);

    // Loads and installs the catalogue for `code`; logs and returns false when there is
    // none or it does not load.
    static bool install(QTranslator &translator, const QString &code);
};
