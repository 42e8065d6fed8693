#pragma once

#include <QString>
#include <QStringList>

// The ten interface languages. Their codes name the translation catalogues, fill the
// language menu (in this order) and key the web-link catalogue.
class Languages
{
public:
    static const QStringList &codes();
    // The flag and the language's own name, as the language menu shows it (never
    // translated); empty for a code that is not one of ours.
    static QString label(const QString &code);
    // A locale name's two-letter prefix when it is one of the codes, else "en". The Chinese
    // names each caller decides for itself beforehand, by rules that differ on purpose.
    static QString fromPrefix(const QString &prefix);
};
