#pragma once

#include "client/chat/linkpreview/LinkPreviewCard.h"
#include "client/core/records/MessageRecords.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <functional>
#include <optional>

namespace parlevo::core {
class CancelSignal;
class LinkPreviewApi;
} // namespace parlevo::core

namespace parlevo::chat {

// The preview of a draft's first web address. The address resolves once the
// draft has kept it for a moment; a new address (or previews being turned
// off, as for commands) abandons the request under way, while edits around
// the same address do not. A dismissed address stays without a preview until
// the draft's address changes.
//
// The composer shows its card while the preview loads and once it came,
// until it is dismissed; a failed preview shows nothing.
class LinkPreviewResolver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A composer's link preview belongs to its chat controller.")
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY changed)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString cardUrl READ cardUrl NOTIFY changed)
    Q_PROPERTY(QString siteLine READ siteLine NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QString hideLabel READ hideLabel CONSTANT)

public:
    using Resolve =
        std::function<QCoro::Task<core::LinkPreview>(QString url, QPointer<core::CancelSignal>)>;

    explicit LinkPreviewResolver(Resolve resolve, int debounceMs = 350, QObject* parent = nullptr);
    // Resolving through the service; without it (null) every address
    // fails, so that no preview shows.
    static Resolve through(core::LinkPreviewApi* previews);
    ~LinkPreviewResolver() override;

    void setDraft(const QString& text, bool enabled);
    // The card's close button.
    Q_INVOKABLE void dismiss();
    // A sent or abandoned draft: nothing pending, nothing dismissed.
    void clear();

    // The draft's first web address; empty for none.
    const QString& url() const { return m_url; }
    const std::optional<core::LinkPreview>& preview() const { return m_preview; }
    bool isLoading() const { return m_loading; }
    // The user dismissed the preview of the draft's address.
    bool isSuppressed() const { return !m_url.isEmpty() && m_url == m_dismissed; }

    // The composer's card, while loading or resolved.
    std::optional<LinkPreviewCard> card() const;
    bool hasCard() const { return card().has_value(); }
    QString cardUrl() const;
    QString siteLine() const;
    QString title() const;
    QString description() const;
    QString imageUrl() const;
    QString hideLabel() const { return hidePreviewLabel(); }

signals:
    void changed();

private:
    void abandon();
    QCoro::Task<> fetch(QString url);

    Resolve m_resolve;
    QTimer m_debounce;
    QString m_url;
    bool m_enabled = true;
    QString m_dismissed;
    std::optional<core::LinkPreview> m_preview;
    bool m_loading = false;
    QPointer<core::CancelSignal> m_cancel;
};

} // namespace parlevo::chat
