#pragma once

#include <QString>

// The order of yt-dlp versions, shared by the program and the maker's service so that what
// the service offers as newest is what the program takes as newer. Dotted parts compare one
// by one: an empty part first, then parts that start with digits (by that number, of any
// length, then the rest as text), then the others as text; when the shared parts are
// equal, the version with more parts is the newer. A total order for any text.
class VersionOrder
{
public:
    // -1, 0 or 1.
    static int compare(const QString &a, const QString &b);
};
