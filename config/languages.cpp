#include "config/languages.h"

#include <QList>

namespace {

struct Language
{
    QString code;
    QString label;
};

const QList<Language> &table()
{
    static const QList<Language> theTable = {
        {QStringLiteral("en"), QStringLiteral("🇺🇸  English")},
        {QStringLiteral("zh_TW"), QStringLiteral("🇹🇼  繁體中文")},
        {QStringLiteral("ja"), QStringLiteral("🇯🇵  日本語")},
        {QStringLiteral("ko"), QStringLiteral("🇰🇷  한국어")},
        {QStringLiteral("fr"), QStringLiteral("🇫🇷  Français")},
        {QStringLiteral("de"), QStringLiteral("🇩🇪  Deutsch")},
        {QStringLiteral("es"), QStringLiteral("🇪🇸  Español")},
        {QStringLiteral("pt"), QStringLiteral("🇵🇹  Português")},
        {QStringLiteral("it"), QStringLiteral("🇮🇹  Italiano")},
        {QStringLiteral("nl"), QStringLiteral("🇳🇱  Nederlands")},
    };
    return theTable;
}

} // namespace

const QStringList &Languages::codes()
{
    static const QStringList theCodes = [] {
        QStringList list;
        for (const Language &language : table())
            list.append(language.code);
        return list;
    }();
    return theCodes;
}

QString Languages::label(const QString &code)
{
    for (const Language &language : table()) {
        if (language.code == code)
            return language.label;
    }
    return QString();
}

QString Languages::fromPrefix(const QString &prefix)
{
    return codes().contains(prefix) ? prefix : QStringLiteral("en");
}
