#pragma once

#include <QString>

// Names of the compiled-in resources that several classes use.
class ResourcePaths
{
public:
    static QString logoIcon();
    static QString convertingPicture();
    static QString titleBarIcon(const QString &name); // "minimize", "close", ...
};
