#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::desktop {

class DesktopBridge;

// A link the user is asked to confirm before it opens in the browser.
struct ExternalLink {
    std::optional<QString> title; // as the sender labelled it, trimmed
    QString url;                  // as requested
    std::optional<QString> host;  // see displayHost()

    bool operator==(const ExternalLink&) const = default;
};

// The confirmation step in front of every link that leaves the application.
// A view (ExternalLinkDialog.qml) shows the pending link; the user either
// opens it or dismisses it.
class ExternalLinkStore : public QObject {
    Q_OBJECT
    // null, or {title, url, host} with null for an unknown title or host.
    Q_PROPERTY(QVariant pendingLink READ pendingLinkValue NOTIFY pendingLinkChanged)
    Q_PROPERTY(bool hasPendingLink READ hasPendingLink NOTIFY pendingLinkChanged)
    // The title, else the host, else empty: the view then shows its default
    // title text.
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY pendingLinkChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)

public:
    explicit ExternalLinkStore(DesktopBridge& bridge, QObject* parent = nullptr);

    const std::optional<ExternalLink>& pendingLink() const { return m_pending; }
    QVariant pendingLinkValue() const;
    bool hasPendingLink() const { return m_pending.has_value(); }
    QString displayTitle() const;
    bool opening() const { return m_opening; }

    // Asks to confirm `url`. Only http(s) links are accepted, others are
    // ignored; a new request replaces the pending one.
    Q_INVOKABLE void requestExternalLink(const QString& url, const QString& title = {});
    // Dismisses the pending link, unless it is being opened.
    Q_INVOKABLE void clearPendingLink();
    // Opens the pending link; see open().
    Q_INVOKABLE void confirmOpen();

    // Opens the pending link in the browser. On success the link is
    // dismissed; on failure it stays and openFailed() is emitted. Does
    // nothing (false) without a pending link or while one is opening.
    QCoro::Task<bool> open();

signals:
    void pendingLinkChanged();
    void openingChanged();
    void openFailed();

private:
    void setPending(std::optional<ExternalLink> link);
    void setOpening(bool opening);

    DesktopBridge& m_bridge;
    std::optional<ExternalLink> m_pending;
    bool m_opening = false;
};

} // namespace parlevo::desktop
