#include "config/settingsstore.h"

QSettings SettingsStore::open()
{
    return QSettings(QStringLiteral("Quillon"), QStringLiteral("Sonorift"));
}
