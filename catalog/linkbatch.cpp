#include "catalog/linkbatch.h"

#include "catalog/applemusicparser.h"
#include "catalog/applemusictokenmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QRegularExpression>

// Re-entrancy. Every wait in run() spins the event loop: the token wait, the catalogue
// client's nested loops, the event processing after each link, and the handlers of this
// batch's own signals (the window's card processes events too). Any handler may run
// meanwhile: the window may close and abort the batch, or be deleted and take the parser
// and this batch with it. So after each wait run() asks interrupted() and, when it says
// so, ends at once, touching nothing of what may be gone.

LinkBatch::LinkBatch(AppleMusicParser *parser, AppleMusicTokenManager *tokens, QObject *parent)
    : QObject(parent)
    , parser_(parser)
    , tokens_(tokens)
{
}

LinkBatch::~LinkBatch()
{
    // Deleted from a handler inside run(): its waits end, and the requests made for it.
    if (tokenWait_)
        tokenWait_->quit();
    if (isActive() && parser_)
        parser_->abortRequests();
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
            qDebug().noquote() << "✅ 有效URL:" << entry;
        } else if (!line.isEmpty()) {
            qDebug().noquote() << "⚠️ 跳过无效内容:" << line;
        }
    }
    qDebug().noquote() << "总共找到" << entries.size() << "个有效的 Apple Music URL";
    return entries;
}

// Static, and reached through self: not even a member call may be made on a deleted batch.
bool LinkBatch::interrupted(const QPointer<LinkBatch> &self)
{
    return !self || self->state_ == State::Aborted || !self->parser_;
}

LinkBatch::Outcome LinkBatch::stop(const QPointer<LinkBatch> &self)
{
    if (!self)
        return Outcome::Aborted;
    qDebug().noquote() << "⏹️ 链接解析已中止";
    return self->finish(Outcome::Aborted);
}

LinkBatch::Outcome LinkBatch::finish(Outcome outcome)
{
    outcome_ = outcome;
    setState(outcome == Outcome::Aborted ? State::Aborted : State::Finished);
    Q_EMIT finished(outcome);
    return outcome;
}

void LinkBatch::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateChanged(state);
}

void LinkBatch::abort()
{
    if (!isActive())
        return;
    state_ = State::Aborted;
    if (tokenWait_)
        tokenWait_->quit();
    if (parser_)
        parser_->abortRequests();
}

LinkBatch::Outcome LinkBatch::obtainToken(const QPointer<LinkBatch> &self)
{
    if (tokens_ && !tokens_->currentToken().isEmpty()) {
        parser_->setToken(tokens_->currentToken());
        return Outcome::Resolved;
    }
    if (!AppleMusicTokenManager::endpointConfigured()) {
        qWarning().noquote() << "[LinkBatch] 未配置 token 端点，无法访问 Apple Music 目录";
        return Outcome::NoTokenEndpoint;
    }
    if (!tokens_) {
        tokenFailure_ = QStringLiteral("No token manager");
        return Outcome::TokenUnavailable;
    }

    qDebug().noquote() << "[LinkBatch] 尚无 token，先拉取";
    setState(State::FetchingToken);
    if (interrupted(self))
        return Outcome::Aborted;

    // The handlers write only to this frame: the batch may be gone when they run.
    QEventLoop loop;
    QString token;
    QString failure;
    connect(tokens_, &AppleMusicTokenManager::tokenReady, &loop, [&](const QString &received) {
        token = received;
        loop.quit();
    });
    connect(tokens_, &AppleMusicTokenManager::tokenFailed, &loop, [&](const QString &reason) {
        failure = reason;
        loop.quit();
    });
    connect(tokens_, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(parser_, &QObject::destroyed, &loop, &QEventLoop::quit);
    const QMetaObject::Connection attempts =
        connect(tokens_, &AppleMusicTokenManager::attemptStarted, this, &LinkBatch::tokenAttempt);

    // A fetch still running from start-up is joined, not doubled.
    const bool joined = tokens_->isFetching();
    tokens_->fetchToken();
    if (joined)
        Q_EMIT tokenAttempt(tokens_->currentAttempt(), AppleMusicTokenManager::kMaxAttempts);
    if (interrupted(self))
        return Outcome::Aborted;
    tokenWait_ = &loop;
    loop.exec();
    if (!self)
        return Outcome::Aborted;
    tokenWait_ = nullptr;
    disconnect(attempts);
    if (interrupted(self))
        return Outcome::Aborted;

    if (token.isEmpty()) {
        tokenFailure_ =
            failure.isEmpty() ? QStringLiteral("Empty token in server response") : failure;
        qWarning().noquote() << "[LinkBatch] 无法获取 token:" << tokenFailure_;
        return Outcome::TokenUnavailable;
    }
    parser_->setToken(token);
    return Outcome::Resolved;
}

LinkBatch::Outcome LinkBatch::run(const QStringList &entries)
{
    if (state_ != State::Idle)
        return Outcome::Aborted;
    const QPointer<LinkBatch> self(this);
    entries_ = entries;
    tracks_.clear();
    if (!parser_)
        return finish(Outcome::Aborted);

    if (!parser_->hasToken()) {
        const Outcome token = obtainToken(self);
        if (interrupted(self))
            return stop(self);
        if (token != Outcome::Resolved)
            return finish(token);
    }

    setState(State::Resolving);
    const int count = entries_.size();
    for (int i = 1; i <= count; ++i) {
        if (interrupted(self))
            return stop(self);
        const QString entry = entries_.at(i - 1);
        Q_EMIT linkStarted(i, count, entry);
        if (interrupted(self))
            return stop(self);
        qDebug().noquote() << "正在解析URL:" << entry;
        const QList<TrackInfo> result = parser_->parseUrl(entry);
        if (interrupted(self))
            return stop(self);
        if (!result.isEmpty()) {
            tracks_.append(result);
            qDebug().noquote() << "从URL解析到" << result.size() << "首歌曲:" << entry;
        } else {
            qDebug().noquote() << "URL解析失败:" << entry;
        }
        Q_EMIT linkResolved(i, entry, int(result.size()));
        if (interrupted(self))
            return stop(self);
        QCoreApplication::processEvents();
    }
    if (interrupted(self))
        return stop(self);
    qDebug().noquote() << "总共解析到歌曲数量:" << tracks_.size();
    return finish(tracks_.isEmpty() ? Outcome::NothingResolved : Outcome::Resolved);
}
