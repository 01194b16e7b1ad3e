#pragma once

#include "client/chat/conversations/ConversationRules.h"
#include "client/core/models/KeyedListModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

namespace parlevo::core {
class ApiCatalogue;
class Localizer;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class InboxFilter;
class NavigationStore;
class ServerStore;
class SocialStore;

// The user's direct and group conversations in the inbox's order (most
// recent first), which one the friends workspace selects, the person a
// first message is being written to, and each conversation's unread mark.
// The list changes when the service answers or announces a change; a
// conversation leaves it only when the service no longer shows it.
//
// As a list model each row is one conversation; a changed summary is
// dataChanged with the roles that differ, and a move when its place in the
// order changed.
class ConversationStore : public core::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The conversations belong to the signed-in workspace.")
    Q_MOC_INCLUDE("client/chat/conversations/InboxFilter.h")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(
        QString activeConversationId READ activeConversationIdText NOTIFY activeConversationChanged)
    Q_PROPERTY(QString selectedConversationId READ selectedConversationId NOTIFY selectionChanged)
    // The conversation the view shows: the selected one, else the draft
    // contact's.
    Q_PROPERTY(QString shownConversationId READ shownConversationId NOTIFY selectionChanged)
    Q_PROPERTY(bool hasDraftContact READ hasDraftContact NOTIFY draftContactChanged)
    // userId, username, name, initial, avatarUrl, presence, isFriend,
    // sharedServerLabel; empty without a draft contact.
    Q_PROPERTY(QVariantMap draftContact READ draftContactMap NOTIFY draftContactChanged)
    // A group being made, grown or renamed from one of the dialogs.
    Q_PROPERTY(bool groupEditing READ isGroupEditing NOTIFY groupEditingChanged)
    // The rows the inbox lists, narrowed by kind and search.
    Q_PROPERTY(parlevo::chat::InboxFilter* inbox READ inbox CONSTANT)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        IsGroupRole,
        TitleRole,
        // "GR" for groups, else the title's first letter.
        AvatarTextRole,
        // The other person's picture in a direct conversation.
        AvatarUrlRole,
        // The last message's time, else the last update's (ISO).
        ActivityAtRole,
        // The same as day, short month, hours and minutes.
        ActivityTextRole,
        // The last message as the inbox shows it; empty without one.
        PreviewRole,
        UnreadCountRole,
        MemberCountRole,
        SelectedRole,
    };

    struct Services {
        core::ApiCatalogue& api;
        core::SessionStore& session;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        NavigationStore& navigation;
        SocialStore& social;
        ServerStore& servers;
    };

    explicit ConversationStore(Services services, QObject* parent = nullptr);
    ~ConversationStore() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    InboxFilter* inbox() const { return m_inbox.get(); }
    // In the inbox's order.
    const QList<ConversationSummary>& conversations() const { return m_rows; }
    const ConversationSummary* conversation(const QString& id) const;
    // The direct conversation with the person, if the list holds one.
    std::optional<QString> directConversationWith(const QString& userId) const;
    bool isLoaded() const { return m_loaded; }
    const std::optional<QString>& activeConversationId() const { return m_activeConversationId; }
    QString activeConversationIdText() const { return m_activeConversationId.value_or(QString()); }
    QString selectedConversationId() const;
    QString shownConversationId() const;
    const std::optional<DirectContact>& draftContact() const { return m_draftContact; }
    bool hasDraftContact() const { return m_draftContact.has_value(); }
    QVariantMap draftContactMap() const;
    int unreadCount(const QString& conversationId) const {
        return m_unreadSource.count ? m_unreadSource.count(conversationId) : 0;
    }
    bool isGroupEditing() const { return m_groupEdits > 0; }
    // The title in the inbox, or in the conversation view.
    QString title(const ConversationSummary* conversation, TitlePlace place) const;
    // A person as the workspace shows them: from the friends list when a
    // friend, with the servers shared with the user.
    DirectContact contactFor(const QString& userId) const;

    // Store actions.
    void setConversationSummaries(QList<ConversationSummary> conversations);
    // Inserts, or replaces the one with the same id.
    void upsertConversationSummary(ConversationSummary conversation);
    void removeConversation(const QString& id);
    // The person's names and picture in every member list and last message.
    void updateUserProfile(const core::ProfileChange& change);
    // The conversation whose view is open.
    void setActiveConversation(const std::optional<QString>& id);
    // Selecting a conversation ends the draft; a draft ends the selection.
    Q_INVOKABLE void selectConversation(const QString& id);
    void setDraftContact(std::optional<DirectContact> contact);
    // Where the unread marks come from (the conversations' unread
    // notifications) and how a conversation's are read; unreadCountChanged
    // tells the list that one conversation's count changed.
    struct UnreadSource {
        std::function<int(const QString& conversationId)> count;
        std::function<void(const QString& conversationId)> markRead;
    };
    void setUnreadSource(UnreadSource source);
    void unreadCountChanged(const QString& conversationId);
    void clearUnread(const QString& conversationId);
    void reset();

    // The start-up load: a failure leaves the list empty.
    QCoro::Task<> loadList();
    // One conversation again, in the background: replaced when it came,
    // removed when the service no longer shows it to the user.
    QCoro::Task<> refreshSummary(QString conversationId);

    // Opens the friends workspace on the person: their direct conversation
    // when one is known, else the person as the draft contact, so that the
    // first message makes the conversation.
    void openDirectMessage(const DirectContact& person);
    Q_INVOKABLE void openDirectMessageWith(const QString& userId);
    // The draft contact's conversation, made now (the first message is on
    // its way): listed, selected, and the friends reloaded. None when the
    // service refused; the caller tells the user.
    QCoro::Task<std::optional<ConversationSummary>> startDraftConversation();
    // The direct conversation with the person, made when there is none yet,
    // selected in the friends workspace (a profile's message button).
    QCoro::Task<std::optional<QString>> messagePerson(DirectContact person,
                                                      std::optional<QString> knownId);

    Q_INVOKABLE void createGroup(const QStringList& userIds, const QString& name);
    Q_INVOKABLE void addMembers(const QString& conversationId, const QStringList& userIds,
                                const QString& name);
    Q_INVOKABLE void rename(const QString& conversationId, const QString& name);
    Q_INVOKABLE void removeMember(const QString& conversationId, const QString& userId);
    Q_INVOKABLE void leave(const QString& conversationId);
    // The id of the group (or of the group a direct conversation became);
    // none when refused (told with a toast).
    QCoro::Task<std::optional<QString>> createGroupConversation(QStringList userIds, QString name);
    QCoro::Task<std::optional<QString>> addPeople(QString conversationId, QStringList userIds,
                                                  QString name);
    QCoro::Task<bool> renameGroup(QString conversationId, QString name);
    QCoro::Task<bool> removeGroupMember(QString conversationId, QString userId);
    QCoro::Task<bool> leaveGroup(QString conversationId);

    // The friends a group picker lists: userId, name, username, initial,
    // avatarUrl, presence, presenceColour.
    Q_INVOKABLE QVariantList pickableFriends(const QString& conversationId = {}) const;

signals:
    void countChanged();
    void loadedChanged();
    // Any change of a listed summary (added, removed, changed).
    void conversationsChanged();
    void activeConversationChanged();
    void selectionChanged();
    void draftContactChanged();
    void unreadChanged(const QString& conversationId);
    // The conversation just made, joined or changed (group creation, added
    // people, rename), for the screens that wait on it.
    void conversationOpened(const QString& conversationId);
    void groupEditingChanged();
    // A group edit asked for through createGroup, addMembers or rename
    // ended; a failure was told with a toast.
    void groupEditFinished(bool succeeded);

private:
    QString signedInUserId() const;
    int rowOf(const QString& id) const;
    // Sorts and shows the summaries.
    void show(QList<ConversationSummary> conversations);
    void applySelection();
    void announceRow(const QString& id, const QList<int>& roles);
    void showFriendsWorkspace();
    // The dialogs' edits: busy from the start to the end of each.
    template <typename Result>
    void runGroupEdit(QCoro::Task<Result> edit, const char* what);
    void endGroupEdit(bool succeeded);

    Services m_services;
    QList<ConversationSummary> m_rows;
    bool m_loaded = false;
    std::optional<QString> m_activeConversationId;
    std::optional<DirectContact> m_draftContact;
    UnreadSource m_unreadSource;
    // The selection last shown by the rows.
    QString m_shownSelection;
    std::unique_ptr<InboxFilter> m_inbox;
    int m_groupEdits = 0;
};

} // namespace parlevo::chat
