/*
 * Holds at most one link between the request for it and the user's answer. A request that parses
 * as openable becomes the pending link; confirming sends it through DesktopBridge and, depending
 * on the outcome, clears it or keeps it for another try. Both state members change through
 * setPending() and setOpening(), which emit only on a real change.
 */
#include "client/desktop/ExternalLinkStore.h"

#include "client/desktop/DesktopBridge.h"
#include "client/desktop/ExternalUrl.h"

#include <QPointer>
#include <QVariantMap>

namespace parlevo::desktop {

namespace {

// A nullptr variant arrives in QML as null, where an invalid QVariant would be undefined.
QVariant nullable(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

} // namespace

ExternalLinkStore::ExternalLinkStore(DesktopBridge& bridge, QObject* parent)
    : QObject(parent)
    , m_bridge(bridge) {}

QVariant ExternalLinkStore::pendingLinkValue() const {
    if (!m_pending) {
        return QVariant::fromValue(nullptr);
    }
    return QVariantMap{{QStringLiteral("title"), nullable(m_pending->title)},
                       {QStringLiteral("url"), m_pending->url},
                       {QStringLiteral("host"), nullable(m_pending->host)}};
}

QString ExternalLinkStore::displayTitle() const {
    if (!m_pending) {
        return {};
    }
    return m_pending->title.value_or(m_pending->host.value_or(QString()));
}

void ExternalLinkStore::requestExternalLink(const QString& url, const QString& title) {
    const auto openable = parseOpenableUrl(url);
    if (!openable) {
        return;
    }
    const QString trimmedTitle = title.trimmed();
    setPending(
        ExternalLink{trimmedTitle.isEmpty() ? std::nullopt : std::optional<QString>(trimmedTitle),
                     url, displayHost(*openable)});
}

void ExternalLinkStore::clearPendingLink() {
    // Dismissing in mid-open would drop the link that a failure must still offer.
    if (!m_opening) {
        setPending(std::nullopt);
    }
}

void ExternalLinkStore::confirmOpen() {
    // Nobody waits for the task: its outcome shows in the properties and in
    // openFailed().
    open();
}

QCoro::Task<bool> ExternalLinkStore::open() {
    if (m_opening || !m_pending) {
        co_return false;
    }
    // A copy, because requestExternalLink() may replace m_pending while the browser is being
    // started.
    const ExternalLink link = *m_pending;
    setOpening(true);
    const QPointer<ExternalLinkStore> self(this);
    bool opened = true;
    try {
        co_await m_bridge.openExternalUrl(link.url);
    } catch (const HostCommandError&) {
        opened = false;
    }
    // The store may be destroyed during the await; no member may be touched then.
    if (!self) {
        co_return opened;
    }
    // Cleared before openFailed() goes out, so a handler can call open() again at once.
    setOpening(false);
    if (!opened) {
        emit openFailed();
    } else if (m_pending == link) {
        // A link requested while this one was opening stays for the user.
        setPending(std::nullopt);
    }
    co_return opened;
}

void ExternalLinkStore::setPending(std::optional<ExternalLink> link) {
    if (link != m_pending) {
        m_pending = std::move(link);
        emit pendingLinkChanged();
    }
}

void ExternalLinkStore::setOpening(bool opening) {
    if (opening != m_opening) {
        m_opening = opening;
        emit openingChanged();
    }
}

} // namespace parlevo::desktop
