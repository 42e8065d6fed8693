#pragma once

#include <QNetworkRequest>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QUrl;

// The one network policy of the program: the agent each peer is shown, which redirects a
// request follows, and its deadline. Every request starts here.
class NetworkRequests
{
public:
    // The catalogue and the cover hosts see a browser; the maker's endpoints see us.
    static constexpr auto kBrowserAgent = "Mozilla/5.0";
    // ffmpeg's cover download for the file presents itself as a desktop browser.
    static constexpr auto kDesktopBrowserAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";
    static constexpr auto kMakerAgent = "Sonorift/1.0";

    enum class Agent
    {
        Browser,
        DesktopBrowser,
        Maker,
    };

    enum class Redirects
    {
        // Qt's default: followed, except from https to http.
        Follow,
        // Each redirect waits for the `redirected` handler to allow it: a request carrying a
        // credential must not take it to another host.
        Verify,
    };

    static QNetworkRequest make(const QUrl &url, Agent agent,
                                Redirects redirects = Redirects::Follow);

    // Sends a GET for `request` and aborts it `timeoutMs` after the start unless it has
    // finished: a total deadline, which a server trickling bytes cannot stretch the way it
    // can Qt's idle transfer time-out. 0 sets none. The timer belongs to the reply.
    // `onTimeout` runs just before the abort, while the reply still runs, so that what it
    // logs comes before the reply's own error and finished signals.
    static QNetworkReply *get(QNetworkAccessManager *manager, const QNetworkRequest &request,
                              int timeoutMs, const std::function<void()> &onTimeout = {});
    // Whether get()'s deadline aborted the reply.
    static bool timedOut(const QNetworkReply *reply);
};
