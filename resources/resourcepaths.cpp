#include "resources/resourcepaths.h"

QString ResourcePaths::logoIcon()
{
    return QStringLiteral(":/icon/image/logo.ico");
}

QString ResourcePaths::convertingPicture()
{
    return QStringLiteral(":/icon/image/converting.png");
}

QString ResourcePaths::titleBarIcon(const QString &name)
{
    return QStringLiteral(":/icon/image/%1.svg").arg(name);
}
