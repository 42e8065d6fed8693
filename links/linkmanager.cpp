#include "links/linkmanager.h"

#include "config/languages.h"
#include "config/settingsstore.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcLinkManager, "sonorift.linkmanager")
} // namespace

LinkManager *LinkManager::instance()
{
    // Deliberately never destroyed: it lives until the process ends.
    static LinkManager *const theInstance = new LinkManager;
    return theInstance;
}

LinkManager::LinkManager(QObject *parent)
    : LinkManager(QStringLiteral(":/config/links.json"), QLocale::system().name(), parent)
{
}

LinkManager::LinkManager(const QString &cataloguePath, const QString &systemLocaleName,
                         QObject *parent)
    : QObject(parent)
{
    if (!loadCatalogue(cataloguePath)) {
        qCCritical(lcLinkManager).noquote() << "[LinkManager] 加载链接配置失败！";
    }
    m_currentLanguage = detectLanguage(systemLocaleName);

    qCDebug(lcLinkManager).noquote() << "[LinkManager] 初始化完成";
    qCDebug(lcLinkManager).noquote() << "[LinkManager] 当前语言:" << m_currentLanguage;
    // The list in Qt's usual quoted form, so that odd codes stand out.
    qCDebug(lcLinkManager) << "[LinkManager] 支持的语言:" << m_supportedLanguages;
}

LinkManager::~LinkManager() = default;

bool LinkManager::loadCatalogue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCCritical(lcLinkManager).noquote()
            << "[LinkManager] 无法打开 links.json:" << file.errorString();
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isNull() || !document.isObject()) {
        qCCritical(lcLinkManager).noquote() << "[LinkManager] JSON 格式错误";
        return false;
    }
    const QJsonObject root = document.object();

    if (root.contains(QLatin1String("metadata"))) {
        const QJsonObject metadata = root.value(QLatin1String("metadata")).toObject();
        if (metadata.contains(QLatin1String("supported_languages"))) {
            const QJsonArray codes = metadata.value(QLatin1String("supported_languages")).toArray();
            for (const QJsonValue &code : codes)
                m_supportedLanguages.append(code.toString());
        }
        if (metadata.contains(QLatin1String("fallback_language")))
            m_fallbackLanguage = metadata.value(QLatin1String("fallback_language")).toString();
        qCDebug(lcLinkManager).noquote() << "[LinkManager] 元数据加载成功";
        qCDebug(lcLinkManager).noquote()
            << "[LinkManager] 版本:" << metadata.value(QLatin1String("version")).toString();
        qCDebug(lcLinkManager).noquote()
            << "[LinkManager] 更新日期:"
            << metadata.value(QLatin1String("last_updated")).toString();
    }

    m_links = root;
    return true;
}

QString LinkManager::mapLocaleName(const QString &systemLocaleName)
{
    if (systemLocaleName == QLatin1String("zh_TW") || systemLocaleName == QLatin1String("zh_HK"))
        return QStringLiteral("zh_TW");
    if (systemLocaleName == QLatin1String("zh_CN"))
        return QStringLiteral("en");
    return Languages::fromPrefix(systemLocaleName.left(2).toLower());
}

QString LinkManager::detectLanguage(const QString &systemLocaleName) const
{
    const QString stored =
        SettingsStore::open().value(SettingsStore::kLanguageKey, QString()).toString();
    if (!stored.isEmpty() && m_supportedLanguages.contains(stored)) {
        qCDebug(lcLinkManager).noquote() << "[LinkManager] 使用用户设置的语言:" << stored;
        return stored;
    }

    const QString mapped = mapLocaleName(systemLocaleName);
    qCDebug(lcLinkManager).noquote()
        << "[LinkManager] 系统语言:" << systemLocaleName << "-> 映射为:" << mapped;
    if (m_supportedLanguages.contains(mapped))
        return mapped;
    qCDebug(lcLinkManager).noquote()
        << "[LinkManager] 不支持的语言，使用回退语言:" << m_fallbackLanguage;
    return m_fallbackLanguage;
}

QString LinkManager::getLink(const QString &category, const QString &key,
                             const QString &language) const
{
    if (!m_links.contains(category)) {
        qCWarning(lcLinkManager).noquote() << "[LinkManager] 类别不存在:" << category;
        return QString();
    }
    const QJsonObject keys = m_links.value(category).toObject();
    if (!keys.contains(key)) {
        qCWarning(lcLinkManager).noquote()
            << "[LinkManager] 键不存在:" << key << "in category:" << category;
        return QString();
    }
    const QJsonObject addresses = keys.value(key).toObject();

    if (addresses.contains(language)) {
        const QString address = addresses.value(language).toString();
        qCDebug(lcLinkManager).noquote() << "[LinkManager] 获取链接:" << category << "/" << key
                                         << "/" << language << "->" << address;
        return address;
    }
    if (addresses.contains(m_fallbackLanguage)) {
        qCWarning(lcLinkManager).noquote()
            << "[LinkManager] 语言" << language << "不存在，使用回退语言:" << m_fallbackLanguage;
        return addresses.value(m_fallbackLanguage).toString();
    }
    qCCritical(lcLinkManager).noquote() << "[LinkManager] 无法找到链接:" << category << "/" << key;
    return QString();
}

QString LinkManager::getLink(const QString &category, const QString &key) const
{
    const QString address = getLink(category, key, m_currentLanguage);
    if (!address.isEmpty()) {
        qCDebug(lcLinkManager).noquote()
            << "[LinkManager] ✓ 获取链接成功 [" << m_currentLanguage << "]:" << address;
        return address;
    }

    qCWarning(lcLinkManager).noquote()
        << "[LinkManager] ⚠ 无法获取" << category << "/" << key << "的" << m_currentLanguage
        << "版本，降级到" << m_fallbackLanguage;
    const QString fallbackAddress = getLink(category, key, m_fallbackLanguage);
    if (fallbackAddress.isEmpty()) {
        qCCritical(lcLinkManager).noquote()
            << "[LinkManager] ✗ 无法获取链接:" << category << "/" << key;
        qCCritical(lcLinkManager).noquote() << "[LinkManager] ✗ 请检查 links.json 配置文件！";
        return QString();
    }
    qCDebug(lcLinkManager).noquote()
        << "[LinkManager] ✓ 使用回退语言 [" << m_fallbackLanguage << "]:" << fallbackAddress;
    return fallbackAddress;
}

void LinkManager::setLanguage(const QString &code)
{
    if (!m_supportedLanguages.contains(code)) {
        qCWarning(lcLinkManager).noquote() << "[LinkManager] 不支持的语言:" << code;
        return;
    }
    if (code == m_currentLanguage)
        return;

    m_currentLanguage = code;
    SettingsStore::open().setValue(SettingsStore::kLanguageKey, code);
    qCDebug(lcLinkManager).noquote() << "[LinkManager] 语言已切换为:" << code;
    Q_EMIT languageChanged(code);
}
