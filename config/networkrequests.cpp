#include "config/networkrequests.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace {

constexpr auto kTimedOutProperty = "sonoriftTimedOut";

QByteArray agentText(NetworkRequests::Agent agent)
{
    switch (agent) {
    case NetworkRequests::Agent::Browser:
        return NetworkRequests::kBrowserAgent;
    case NetworkRequests::Agent::DesktopBrowser:
        return NetworkRequests::kDesktopBrowserAgent;
    case NetworkRequests::Agent::Maker:
        break;
    }
    return NetworkRequests::kMakerAgent;
}

} // namespace

QNetworkRequest NetworkRequests::make(const QUrl &url, Agent agent, Redirects redirects)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", agentText(agent));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == Redirects::Verify
                             ? QNetworkRequest::UserVerifiedRedirectPolicy
                             : QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QNetworkReply *NetworkRequests::get(QNetworkAccessManager *manager, const QNetworkRequest &request,
                                    int timeoutMs, const std::function<void()> &onTimeout)
{
    QNetworkReply *reply = manager->get(request);
    if (timeoutMs > 0) {
        // The reply is the timer's context, so a released reply never sees it fire.
        QTimer::singleShot(timeoutMs, reply, [reply, onTimeout] {
            // A nested loop may run the timer after the reply finished: that is an answer.
            if (!reply->isRunning())
                return;
            reply->setProperty(kTimedOutProperty, true);
            if (onTimeout)
                onTimeout();
            reply->abort();
        });
    }
    return reply;
}

bool NetworkRequests::timedOut(const QNetworkReply *reply)
{
    return reply->property(kTimedOutProperty).toBool();
}
