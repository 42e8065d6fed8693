#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

// The catalogue of the maker's web pages, compiled in as ":/config/links.json": the
// address of a page in the user's language (English as the fallback). LinkOpener opens it
// in the system's web browser. GUI thread only.
class LinkManager : public QObject
{
    Q_OBJECT

public:
    // The one the program uses; created on the first call and never destroyed.
    static LinkManager *instance();

    // Reads the settings and the system locale once; tests make their own instances.
    explicit LinkManager(QObject *parent = nullptr);
    // Tests only: another catalogue file, and a name standing in for
    // QLocale::system().name() (used when no supported language is stored).
    LinkManager(const QString &cataloguePath, const QString &systemLocaleName,
                QObject *parent = nullptr);
    ~LinkManager() override;

    QString getLink(const QString &category, const QString &key, const QString &language) const;
    QString getLink(const QString &category, const QString &key) const;
    void setLanguage(const QString &code);

    QString language() const { return m_currentLanguage; }
    QString fallback() const { return m_fallbackLanguage; }
    QStringList languages() const { return m_supportedLanguages; }

Q_SIGNALS:
    void languageChanged(const QString &newLanguage);

private:
    bool loadCatalogue(const QString &path);
    QString detectLanguage(const QString &systemLocaleName) const;
    // Differs on purpose from start-up's rule for Chinese names.
    static QString mapLocaleName(const QString &systemLocaleName);

    QString m_currentLanguage;
    QString m_fallbackLanguage = QStringLiteral("en");
    QStringList m_supportedLanguages;
    QJsonObject m_links;
};
