#pragma once

#include "client/chat/reactions/ReactionEndpoints.h"
#include "client/core/api/ReactionKey.h"
#include "client/core/records/MessageRecords.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <memory>
#include <optional>

namespace parlevo::core {
class Localizer;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class CustomEmojiModel;
class ReactionDetails;
class TimelineStore;

// The reactions of the shown timeline's messages: the user's own, toggled
// from a pill or the picker, the picker's custom emoji and the details
// dialog. A channel and a conversation differ only in their requests and
// rights, which the owner gives.
//
// A change's answer carries the message's new reactions; when it does not,
// the list is worked out here. While one emoji's request runs, its pill
// waits.
class ReactionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reactions belong to a chat controller.")
    Q_MOC_INCLUDE("client/chat/reactions/CustomEmojiModel.h")
    Q_MOC_INCLUDE("client/chat/reactions/ReactionDetails.h")
    Q_PROPERTY(bool canReact READ canReact NOTIFY rightsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY rightsChanged)
    // pillId()s of the pills whose request runs.
    Q_PROPERTY(QStringList busyPills READ busyPills NOTIFY busyChanged)
    Q_PROPERTY(QStringList pickerEmoji READ pickerEmojiList CONSTANT)
    Q_PROPERTY(parlevo::chat::CustomEmojiModel* customEmoji READ customEmoji CONSTANT)
    Q_PROPERTY(parlevo::chat::ReactionDetails* details READ details CONSTANT)
    Q_PROPERTY(QString addLabel READ addLabel CONSTANT)
    Q_PROPERTY(QString detailsButtonTitle READ detailsButtonTitle CONSTANT)

public:
    struct Services {
        TimelineStore& timelines;
        core::ToastStore& toasts;
        const core::Localizer& localizer;
    };

    ReactionController(ReactionEndpoints endpoints, Services services, QObject* parent = nullptr);
    ~ReactionController() override;

    // The timeline whose messages the reactions are on, and the picker's
    // custom emoji source. Another timeline closes the details.
    void setTimeline(const std::optional<QString>& timelineId,
                     const std::optional<QString>& emojiSource);
    const std::optional<QString>& timelineId() const { return m_timelineId; }
    // Channels: the react and manage-reactions rights; conversations: react
    // (on any message that is not deleted) without managing.
    void setRights(bool canReact, bool canManage);
    bool canReact() const { return m_canReact; }
    bool canManage() const { return m_canManage; }

    const QStringList& busyPills() const { return m_busy; }
    const QStringList& pickerEmojiList() const;
    CustomEmojiModel* customEmoji() const { return m_customEmoji.get(); }
    ReactionDetails* details() const { return m_details.get(); }
    const ReactionEndpoints& endpoints() const { return m_endpoints; }
    const Services& services() const { return m_services; }
    QString addLabel() const;
    QString detailsButtonTitle() const;

    // One pill's id among busyPills.
    Q_INVOKABLE QString pillId(const QString& messageId, const QString& key) const;
    // The tray's texts for one entry of a message's `reactions` role.
    Q_INVOKABLE QString pillLabel(const QVariantMap& reaction) const;
    Q_INVOKABLE QString detailsButtonLabel(const QVariantMap& reaction) const;

    // A pill of the tray: the user's group is taken back, another joined.
    Q_INVOKABLE void togglePill(const QString& messageId, const QString& key);
    // The picker's choices, by the same rule.
    Q_INVOKABLE void pickUnicode(const QString& messageId, const QString& emoji);
    Q_INVOKABLE void pickCustom(const QString& messageId, const QString& emojiId);
    // False when nothing was asked (no right, the message gone or deleted,
    // that pill busy) or the request failed (and was shown).
    QCoro::Task<bool> toggle(QString messageId, core::ReactionKey key,
                             std::optional<core::CustomEmoji> custom = std::nullopt);
    Q_INVOKABLE void showDetails(const QString& messageId, const QString& key);

    // The message's reactions after the user's own add or removal: the
    // answer's list, else worked out from the loaded message.
    void applyOwnChange(const QString& timelineId, const QString& messageId,
                        const core::ReactionKey& key, bool add, const core::ReactionsAnswer& answer,
                        const std::optional<core::CustomEmoji>& custom = std::nullopt);
    // The loaded message's group of `key`; null when it has none.
    const core::MessageReaction* group(const QString& messageId, const QString& key) const;

signals:
    void rightsChanged();
    void busyChanged();

private:
    void setBusy(const QString& pill, bool busy);

    ReactionEndpoints m_endpoints;
    Services m_services;
    std::unique_ptr<CustomEmojiModel> m_customEmoji;
    std::unique_ptr<ReactionDetails> m_details;
    std::optional<QString> m_timelineId;
    bool m_canReact = false;
    bool m_canManage = false;
    QStringList m_busy;
};

// The request naming a group of a message's reactions.
core::ReactionKey reactionKeyOf(const core::MessageReaction& group);

} // namespace parlevo::chat
