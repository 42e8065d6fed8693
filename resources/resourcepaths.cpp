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
#ifdef SONORIFT_WITHOUT_SVG
    // Builds without Qt Svg (the Windows one) draw the 2x renders.
    return QStringLiteral(":/icon/image/%1.png").arg(name);
#else
    return QStringLiteral(":/icon/image/%1.svg").arg(name);
#endif
}
