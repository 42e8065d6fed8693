#include "platform/exclusivemove.h"

#include <QFileInfo>
#include <QString>

QString ExclusiveMove::toFreeName(const QString &source, const QString &firstTarget)
{
    const QFileInfo first(firstTarget);
    QString target = firstTarget;
    for (int n = 1;; ++n) {
        // Another job may take a name between any look and the move; only the move decides.
        switch (move(source, target)) {
        case Result::Moved:
            return target;
        case Result::Failed:
            return {};
        case Result::NameTaken:
            break;
        }
        if (n > 999)
            return {};
        target = QStringLiteral("%1/%2 (%3)")
                     .arg(first.path(), first.completeBaseName(), QString::number(n));
        if (!first.suffix().isEmpty())
            target += QLatin1Char('.') + first.suffix();
    }
}
