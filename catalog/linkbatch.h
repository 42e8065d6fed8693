#pragma once

#include "catalog/trackinfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class AppleMusicParser;
class AppleMusicTokenManager;
class QEventLoop;

// One Start Download's worth of links, resolved in turn into tracks: gets a catalogue
// token first when the parser has none, then asks the catalogue link by link. run() is
// synchronous for its caller and waits in nested event loops, so the window stays live.
// Each batch runs once.
class LinkBatch : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Idle,
        FetchingToken,
        Resolving,
        Finished,
        Aborted,
    };
    Q_ENUM(State)

    enum class Outcome
    {
        Resolved,         // at least one track
        NothingResolved,  // every link gave no track
        TokenUnavailable, // the token endpoint failed; tokenFailure() says why
        NoTokenEndpoint,  // this build has no token endpoint: nothing was asked
        Aborted,          // abort(), or the parser went away
    };
    Q_ENUM(Outcome)

    LinkBatch(AppleMusicParser *parser, AppleMusicTokenManager *tokens, QObject *parent = nullptr);
    ~LinkBatch() override;

    // The link entries of pasted text: "• " + each trimmed line holding a link, in order.
    static QStringList extractLinks(const QString &text);

    // Resolves the entries and returns once the batch has ended. Returns Aborted at once
    // when this batch has already run.
    Outcome run(const QStringList &entries);
    // Ends a running batch at its next wait; run() then returns Aborted.
    void abort();

    State state() const { return m_state; }
    bool isActive() const { return m_state == State::FetchingToken || m_state == State::Resolving; }
    const QList<TrackInfo> &tracks() const { return m_tracks; }
    int linkCount() const { return m_entries.size(); }
    QString tokenFailure() const { return m_tokenFailure; }
    // What run() returned; Aborted until it has.
    Outcome outcome() const { return m_outcome; }

Q_SIGNALS:
    void stateChanged(LinkBatch::State state);
    void tokenAttempt(int attempt, int maxAttempts);
    void linkStarted(int current, int total, const QString &entry);
    void linkResolved(int current, const QString &entry, int trackCount);
    void finished(LinkBatch::Outcome outcome);

private:
    Outcome obtainToken(const QPointer<LinkBatch> &self);
    static bool interrupted(const QPointer<LinkBatch> &self);
    static Outcome stop(const QPointer<LinkBatch> &self);
    Outcome finish(Outcome outcome);
    void setState(State state);

    QPointer<AppleMusicParser> m_parser;
    QPointer<AppleMusicTokenManager> m_tokens;
    QStringList m_entries;
    QList<TrackInfo> m_tracks;
    QString m_tokenFailure;
    State m_state = State::Idle;
    Outcome m_outcome = Outcome::Aborted;
    QEventLoop *m_tokenWait = nullptr;
};
