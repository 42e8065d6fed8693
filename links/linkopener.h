#pragma once

#include <QString>

class LinkManager;
class QWidget;

// Opens a page of the link catalogue in the system's web browser. With a parent, a page
// that has no address or a browser that does not start is told in a message box.
class LinkOpener
{
public:
    static bool open(const LinkManager &links, const QString &category, const QString &key,
                     QWidget *parent);
};
