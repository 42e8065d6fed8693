#include "catalog/linkbatch.h"

#include "catalog/applemusicparser.h"
#include "catalog/applemusictokenmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace {
Q_LOGGING_CATEGORY(lcCatalog, "sonorift.catalog")
} // namespace

// Re-entrancy. Every wait in run() spins the event loop: the token wait, the catalogue
// client's nested loops, the event processing after each link, and the handlers of this
// batch's own signals (the window's card processes events too). Any handler may run
// meanwhile: the window may close and abort the batch, or be deleted and take the parser
// and this batch with it. So after each wait run() asks interrupted() and, when it says
// so, ends at once, touching nothing of what may be gone.

LinkBatch::LinkBatch(AppleMusicParser *parser, AppleMusicTokenManager *tokens, QObject *parent)
    : QObject(parent)
    , m_parser(parser)
    , m_tokens(tokens)
{
}

LinkBatch::~LinkBatch()
{
    // Deleted from a handler inside run(): its waits end, and the requests made for it.
    if (m_tokenWait)
        m_tokenWait->quit();
    if (isActive() && m_parser)
        m_parser->abortRequests();
}

QStringList LinkBatch::extractLinks(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "https://music\\.apple\\.com/[a-z]{2}/(album|playlist|artist|song)/[^\\s\\?]+"));
    QStringList entries;
    const QStringList parts = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString line = part.trimmed();
        if (pattern.match(line).hasMatch()) {
            const QString entry = QStringLiteral("• ") + line;
            entries.append(entry);
            qCDebug(lcCatalog).noquote() << "✅ 有效URL:" << entry;
        } else if (!line.isEmpty()) {
            qCDebug(lcCatalog).noquote() << "⚠️ 跳过无效内容:" << line;
        }
    }
    qCDebug(lcCatalog).noquote() << "总共找到" << entries.size() << "个有效的 Apple Music URL";
    return entries;
}

// Static, and reached through self: not even a member call may be made on a deleted batch.
bool LinkBatch::interrupted(const QPointer<LinkBatch> &self)
{
    return !self || self->m_state == State::Aborted || !self->m_parser;
}

LinkBatch::Outcome LinkBatch::stop(const QPointer<LinkBatch> &self)
{
    if (!self)
        return Outcome::Aborted;
    qCDebug(lcCatalog).noquote() << "⏹️ 链接解析已中止";
    return self->finish(Outcome::Aborted);
}

LinkBatch::Outcome LinkBatch::finish(Outcome outcome)
{
    m_outcome = outcome;
    setState(outcome == Outcome::Aborted ? State::Aborted : State::Finished);
    Q_EMIT finished(outcome);
    return outcome;
}

void LinkBatch::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void LinkBatch::abort()
{
    if (!isActive())
        return;
    m_state = State::Aborted;
    if (m_tokenWait)
        m_tokenWait->quit();
    if (m_parser)
        m_parser->abortRequests();
}

LinkBatch::Outcome LinkBatch::obtainToken(const QPointer<LinkBatch> &self)
{
    if (m_tokens && !m_tokens->currentToken().isEmpty()) {
        m_parser->setToken(m_tokens->currentToken());
        return Outcome::Resolved;
    }
    if (!AppleMusicTokenManager::endpointConfigured()) {
        qCWarning(lcCatalog).noquote()
            << "[LinkBatch] 未配置 token 端点，无法访问 Apple Music 目录";
        return Outcome::NoTokenEndpoint;
    }
    if (!m_tokens) {
        m_tokenFailure = QStringLiteral("No token manager");
        return Outcome::TokenUnavailable;
    }

    qCDebug(lcCatalog).noquote() << "[LinkBatch] 尚无 token，先拉取";
    setState(State::FetchingToken);
    if (interrupted(self))
        return Outcome::Aborted;

    // The handlers write only to this frame: the batch may be gone when they run.
    QEventLoop loop;
    QString token;
    QString failure;
    connect(m_tokens, &AppleMusicTokenManager::tokenReady, &loop, [&](const QString &received) {
        token = received;
        loop.quit();
    });
    connect(m_tokens, &AppleMusicTokenManager::tokenFailed, &loop, [&](const QString &reason) {
        failure = reason;
        loop.quit();
    });
    connect(m_tokens, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(m_parser, &QObject::destroyed, &loop, &QEventLoop::quit);
    const QMetaObject::Connection attempts =
        connect(m_tokens, &AppleMusicTokenManager::attemptStarted, this, &LinkBatch::tokenAttempt);

    // A fetch still running from start-up is joined, not doubled.
    const bool joined = m_tokens->isFetching();
    m_tokens->fetchToken();
    if (joined)
        Q_EMIT tokenAttempt(m_tokens->currentAttempt(), AppleMusicTokenManager::kMaxAttempts);
    if (interrupted(self))
        return Outcome::Aborted;
    m_tokenWait = &loop;
    loop.exec();
    if (!self)
        return Outcome::Aborted;
    m_tokenWait = nullptr;
    disconnect(attempts);
    if (interrupted(self))
        return Outcome::Aborted;

    if (token.isEmpty()) {
        m_tokenFailure =
            failure.isEmpty() ? QStringLiteral("Empty token in server response") : failure;
        qCWarning(lcCatalog).noquote() << "[LinkBatch] 无法获取 token:" << m_tokenFailure;
        return Outcome::TokenUnavailable;
    }
    m_parser->setToken(token);
    return Outcome::Resolved;
}

LinkBatch::Outcome LinkBatch::run(const QStringList &entries)
{
    if (m_state != State::Idle)
        return Outcome::Aborted;
    const QPointer<LinkBatch> self(this);
    m_entries = entries;
    m_tracks.clear();
    if (!m_parser)
        return finish(Outcome::Aborted);

    if (!m_parser->hasToken()) {
        const Outcome token = obtainToken(self);
        if (interrupted(self))
            return stop(self);
        if (token != Outcome::Resolved)
            return finish(token);
    }

    setState(State::Resolving);
    const int count = m_entries.size();
    for (int i = 1; i <= count; ++i) {
        if (interrupted(self))
            return stop(self);
        const QString entry = m_entries.at(i - 1);
        Q_EMIT linkStarted(i, count, entry);
        if (interrupted(self))
            return stop(self);
        qCDebug(lcCatalog).noquote() << "正在解析URL:" << entry;
        const QList<TrackInfo> result = m_parser->parseUrl(entry);
        if (interrupted(self))
            return stop(self);
        if (!result.isEmpty()) {
            m_tracks.append(result);
            qCDebug(lcCatalog).noquote() << "从URL解析到" << result.size() << "首歌曲:" << entry;
        } else {
            qCDebug(lcCatalog).noquote() << "URL解析失败:" << entry;
        }
        Q_EMIT linkResolved(i, entry, int(result.size()));
        if (interrupted(self))
            return stop(self);
        QCoreApplication::processEvents();
    }
    if (interrupted(self))
        return stop(self);
    qCDebug(lcCatalog).noquote() << "总共解析到歌曲数量:" << m_tracks.size();
    return finish(m_tracks.isEmpty() ? Outcome::NothingResolved : Outcome::Resolved);
}
