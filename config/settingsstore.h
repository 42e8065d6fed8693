#pragma once

#include <QLatin1String>
#include <QSettings>

// Qt's per-user settings store of the program. The application object carries no
// organisation or application name, so the store is opened by name at each point of use;
// the names and keys are what users' existing settings are found under.
class SettingsStore
{
public:
    // The interface language code; also the web-link catalogue's page language.
    static constexpr QLatin1String kLanguageKey{"language"};

    static QSettings open();
};
