#pragma once

#include "client/chat/ChatRecords.h"
#include "client/chat/servers/ChannelLayout.h"
#include "client/core/records/VoiceRecords.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace parlevo::chat {

// One server's channel sidebar as a tree: the top level holds every category
// and every channel without a category, interleaved in display order; each
// category holds its own channels. Display order is `position` ascending,
// equal positions ordered by id through the interface language's collator.
//
// Every change reaches views as row operations (insert, remove, move,
// dataChanged with the roles that changed), so an open sidebar keeps its
// delegates, scroll position and expanded categories across live updates.
// Only showing another server resets the model.
class ChannelTreeModel : public QAbstractItemModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The channel tree belongs to the signed-in workspace.")
    Q_PROPERTY(QString serverId READ serverId NOTIFY serverIdChanged)

public:
    enum class ItemKind { Category, Channel };
    Q_ENUM(ItemKind)
    enum class ChannelKind { Text, Voice };
    Q_ENUM(ChannelKind)

    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        // ItemKind and ChannelKind, as numbers QML compares with the enums.
        KindRole,
        ChannelKindRole,
        LabelRole,
        TopicRole,
        ActiveRole,
        // A text channel with unread messages that is not the open one.
        UnreadRole,
        // A text channel's unread mentions: "" at none, "99+" above 99.
        TagBadgeRole,
        // Who is in a voice channel: names and user ids, in the same order.
        ParticipantNamesRole,
        ParticipantIdsRole,
    };

    explicit ChannelTreeModel(QObject* parent = nullptr);
    ~ChannelTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString serverId() const { return m_serverId; }

    // Shows the server's structure. For the server already shown the
    // difference is applied as row operations; another server replaces the
    // tree. A channel whose category is not listed shows at the top level.
    void setStructure(const QString& serverId, const QList<ChannelCategory>& categories,
                      const QList<Channel>& channels);
    // Single changes of the shown server (records of other servers are
    // ignored): added or updated in place, moved when their place changed.
    void upsertChannel(const Channel& channel);
    void removeChannel(const QString& channelId);
    void upsertCategory(const ChannelCategory& category);
    // Its channels move to the top level, as the service moves them.
    void removeCategory(const QString& categoryId);
    void clear();

    void setActiveChannelId(const std::optional<QString>& channelId);
    // Where unread counts come from; unreadChanged tells the tree that one
    // channel's count changed.
    void setUnreadSource(std::function<int(const QString& channelId)> unreadCount);
    void unreadChanged(const QString& channelId);
    // Where the unread mention counts come from, the same way.
    void setTagCountSource(std::function<int(const QString& channelId)> tagCount);
    void tagCountChanged(const QString& channelId);
    // Where the people in voice channels come from, the same way.
    void setParticipantSource(
        std::function<QList<core::VoiceParticipant>(const QString& channelId)> participants);
    void participantsChanged(const QString& channelId);
    // Re-sorts when the interface language (and so the collator) changes.
    void setIdComparator(IdComparator comparator);

    QModelIndex indexOfChannel(const QString& channelId) const;
    QModelIndex indexOfCategory(const QString& categoryId) const;

signals:
    void serverIdChanged();

private:
    struct Node;

    static std::unique_ptr<Node> makeNode(const Channel& channel);
    static std::unique_ptr<Node> makeNode(const ChannelCategory& category);
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    std::vector<Node*>& childrenOf(Node* parent);
    const std::vector<Node*>& childrenOf(const Node* parent) const;
    int rowOf(const Node* node) const;
    bool before(const Node* a, const Node* b) const;
    // The row the node belongs at among the parent's children, not counting
    // the node itself; the children are sorted.
    int sortedRow(const Node* node, const std::vector<Node*>& siblings) const;
    Node* parentFor(const Channel& channel);

    void insertNode(std::unique_ptr<Node> owned, Node* parent);
    void moveNode(Node* node, Node* newParent, int row);
    void placeNode(Node* node, Node* newParent);
    void removeNode(Node* node);
    void updateChannel(Node* node, const Channel& channel, bool reposition);
    void updateCategory(Node* node, const ChannelCategory& category, bool reposition);
    void sortChildren(Node* parent);
    void sortAll();
    void announceEveryRow(const QList<int>& roles);

    QString m_serverId;
    std::vector<Node*> m_topLevel;
    using Registry = std::unordered_map<QString, std::unique_ptr<Node>>;
    Registry m_categories;
    Registry m_channels;
    std::optional<QString> m_activeChannelId;
    IdComparator m_compareIds;
    std::function<int(const QString&)> m_unreadCount;
    std::function<int(const QString&)> m_tagCount;
    std::function<QList<core::VoiceParticipant>(const QString&)> m_participants;
};

} // namespace parlevo::chat
