#include "links/linkopener.h"

#include "links/linkmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcLinkManager, "sonorift.linkmanager")
} // namespace

// The texts keep the "LinkManager" translation context they were written in.
bool LinkOpener::open(const LinkManager &links, const QString &category, const QString &key,
                      QWidget *parent)
{
    const QString address = links.getLink(category, key);
    if (address.isEmpty()) {
        qCCritical(lcLinkManager).noquote()
            << "[LinkManager] ✗ 无法打开链接:" << category << "/" << key;
        if (parent) {
            QMessageBox::critical(
                parent, QCoreApplication::translate("LinkManager", "配置错误"),
                QCoreApplication::translate("LinkManager",
                                            "无法加载页面链接。\n\n请联系技术支持或重新安装软件。"),
                QMessageBox::Ok);
        }
        return false;
    }

    if (QDesktopServices::openUrl(QUrl(address))) {
        qCDebug(lcLinkManager).noquote() << "[LinkManager] ✓ 成功打开链接:" << address;
        return true;
    }

    qCWarning(lcLinkManager).noquote() << "[LinkManager] ⚠ 无法打开浏览器:" << address;
    if (parent) {
        // The address is shown so that the user can open it by hand.
        QMessageBox::warning(parent, QCoreApplication::translate("LinkManager", "无法打开浏览器"),
                             QCoreApplication::translate(
                                 "LinkManager", "无法打开默认浏览器。\n\n请手动复制链接访问：\n%1")
                                 .arg(address),
                             QMessageBox::Ok);
    }
    return false;
}
