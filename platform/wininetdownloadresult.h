#pragma once

#include <QByteArray>
#include <QString>

// What the update download worker hands back to the GUI thread.
struct WinInetDownloadResult
{
    bool success = false;  // the transfer reached the end of the body
    bool canceled = false; // stopped because the cancel flag was set
    QByteArray data;       // the whole body, only with success
    QString errorMessage;  // empty with success or canceled
};
