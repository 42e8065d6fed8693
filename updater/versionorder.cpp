/*
 * Orders dotted version texts by comparing their parts in pairs until one pair differs. Digit runs
 * stay text and are never turned into integers, so a number of any length compares without
 * overflow.
 */
#include "updater/versionorder.h"

#include <QList>
#include <QStringView>

namespace {

int sign(qsizetype value)
{
    return (value > 0) - (value < 0);
}

int compareParts(QStringView a, QStringView b)
{
    // kind ranks a part: 0 empty, 1 leading digits, 2 other text. "007rc" gives kind 1, digits "7"
    // and rest "rc".
    const auto split = [](QStringView part, int *kind, QStringView *digits, QStringView *rest) {
        qsizetype n = 0;
        while (n < part.size() && part[n] >= u'0' && part[n] <= u'9')
            ++n;
        *kind = part.isEmpty() ? 0 : n > 0 ? 1 : 2;
        *digits = part.first(n);
        // Stops at one digit, so "0" and "000" both become "0".
        while (digits->size() > 1 && digits->front() == u'0')
            *digits = digits->sliced(1);
        *rest = part.sliced(n);
    };
    int kindA = 0;
    int kindB = 0;
    QStringView digitsA, digitsB, restA, restB;
    split(a, &kindA, &digitsA, &restA);
    split(b, &kindB, &digitsB, &restB);
    if (kindA != kindB)
        return kindA < kindB ? -1 : 1;
    // Without leading zeros, the longer number is the larger; equal lengths compare as text.
    if (digitsA.size() != digitsB.size())
        return digitsA.size() < digitsB.size() ? -1 : 1;
    if (const int order = sign(digitsA.compare(digitsB)))
        return order;
    return sign(restA.compare(restB, Qt::CaseSensitive));
}

} // namespace

int VersionOrder::compare(const QString &a, const QString &b)
{
    const QList<QStringView> partsA = QStringView(a).split(u'.');
    const QList<QStringView> partsB = QStringView(b).split(u'.');
    for (qsizetype i = 0; i < qMin(partsA.size(), partsB.size()); ++i) {
        if (const int order = compareParts(partsA.at(i), partsB.at(i)))
            return order;
    }
    // "2024.1" against "2024.1.5" gives sign(2 - 3), which is -1.
    return sign(partsA.size() - partsB.size());
}
