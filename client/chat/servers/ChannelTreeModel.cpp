#include "client/chat/servers/ChannelTreeModel.h"

#include "client/ui/DisplayText.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace parlevo::chat {

// One row of the tree. Its address is the internal pointer of the model indexes, so it must stay
// put for as long as the row exists; the registries hold it by unique_ptr for that reason.
struct ChannelTreeModel::Node {
    ItemKind kind = ItemKind::Channel;
    QString id;
    // Copied out of the record because before reads this field and not the record's: an update has
    // to set both.
    int position = 0;
    // Null for the top level.
    Node* parent = nullptr;
    // A category's channels, in display order.
    std::vector<Node*> children;
    Channel channel;
    ChannelCategory category;
};

ChannelTreeModel::ChannelTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_compareIds(compareIdsByCodeUnits) {}

// Defaulted here and not in the class, since destroying the registries needs the complete Node
// type.
ChannelTreeModel::~ChannelTreeModel() = default;

// The node comes back unlinked, with a null parent; insertNode or setStructure gives it its place.
std::unique_ptr<ChannelTreeModel::Node> ChannelTreeModel::makeNode(const Channel& channel) {
    auto node = std::make_unique<Node>();
    node->kind = ItemKind::Channel;
    node->id = channel.id;
    node->position = channel.position;
    node->channel = channel;
    return node;
}

std::unique_ptr<ChannelTreeModel::Node>
ChannelTreeModel::makeNode(const ChannelCategory& category) {
    auto node = std::make_unique<Node>();
    node->kind = ItemKind::Category;
    node->id = category.id;
    node->position = category.position;
    node->category = category;
    return node;
}

// An invalid index gives null, which childrenOf takes as the top level. Both methods thus treat
// the invisible root alike, without a node for it.
ChannelTreeModel::Node* ChannelTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

std::vector<ChannelTreeModel::Node*>& ChannelTreeModel::childrenOf(Node* parent) {
    return parent ? parent->children : m_topLevel;
}

const std::vector<ChannelTreeModel::Node*>& ChannelTreeModel::childrenOf(const Node* parent) const {
    return parent ? parent->children : m_topLevel;
}

// A linear search, as nodes don't store their row and so need no renumbering after a move. Answers
// -1 for a node not yet in its parent's list.
int ChannelTreeModel::rowOf(const Node* node) const {
    const std::vector<Node*>& siblings = childrenOf(node->parent);
    const auto it = std::find(siblings.cbegin(), siblings.cend(), node);
    return it == siblings.cend() ? -1 : static_cast<int>(it - siblings.cbegin());
}

QModelIndex ChannelTreeModel::indexOf(const Node* node) const {
    if (!node)
        return {};
    const int row = rowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<Node*>(node));
}

QModelIndex ChannelTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const Node* parentNode = nodeOf(parent);
    // Channels are leaves, so no index is made below one.
    if (parentNode && parentNode->kind != ItemKind::Category)
        return {};
    const std::vector<Node*>& children = childrenOf(parentNode);
    if (row >= static_cast<int>(children.size()))
        return {};
    return createIndex(row, 0, children[static_cast<size_t>(row)]);
}

QModelIndex ChannelTreeModel::parent(const QModelIndex& child) const {
    const Node* node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int ChannelTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const Node* node = nodeOf(parent);
    return static_cast<int>(childrenOf(node).size());
}

int ChannelTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant ChannelTreeModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Node* node = nodeOf(index);
    const bool isChannel = node->kind == ItemKind::Channel;
    const bool isVoice = isChannel && !node->channel.isText();
    switch (role) {
    case IdRole:
        return node->id;
    case Qt::DisplayRole:
    case NameRole:
        return isChannel ? node->channel.name : node->category.name;
    case KindRole:
        return static_cast<int>(node->kind);
    case ChannelKindRole:
        return static_cast<int>(isVoice ? ChannelKind::Voice : ChannelKind::Text);
    case LabelRole:
        return isChannel ? ui::channelLabel(node->channel.name, isVoice) : node->category.name;
    case TopicRole:
        return isChannel ? node->channel.topic.value_or(QString()) : QString();
    case ActiveRole:
        return isChannel && m_activeChannelId == node->id;
    case UnreadRole:
        // The open channel is being read: it never shows as unread.
        return isChannel && !isVoice && m_activeChannelId != node->id && m_unreadCount &&
               m_unreadCount(node->id) > 0;
    case TagBadgeRole:
        return isChannel && !isVoice && m_tagCount ? ui::badgeText(m_tagCount(node->id))
                                                   : QString();
    case ParticipantNamesRole:
    case ParticipantIdsRole: {
        QStringList values;
        if (isVoice && m_participants) {
            for (const core::VoiceParticipant& person : m_participants(node->id))
                values << (role == ParticipantIdsRole ? person.userId : person.displayName);
        }
        return values;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelTreeModel::roleNames() const {
    return {{IdRole, "itemId"},
            {NameRole, "name"},
            {KindRole, "kind"},
            {ChannelKindRole, "channelKind"},
            {LabelRole, "label"},
            {TopicRole, "topic"},
            {ActiveRole, "active"},
            {UnreadRole, "unread"},
            {TagBadgeRole, "tagBadge"},
            {ParticipantNamesRole, "participantNames"},
            {ParticipantIdsRole, "participantIds"}};
}

// The single ordering rule behind both the full sort and the binary searches. It has to be a
// strict order, or rows would land in different places depending on the path taken.
bool ChannelTreeModel::before(const Node* a, const Node* b) const {
    return displaysBefore({a->position, a->id, a->kind == ItemKind::Category},
                          {b->position, b->id, b->kind == ItemKind::Category}, m_compareIds);
}

// Finds the node's row by binary search among its siblings, leaving the node itself out, so the
// answer counts rows as if it had been taken out first. The other siblings must already be in
// order. Equal rows stay ahead of it.
int ChannelTreeModel::sortedRow(const Node* node, const std::vector<Node*>& siblings) const {
    const auto own = std::find(siblings.cbegin(), siblings.cend(), node);
    const int skipped = own == siblings.cend() ? -1 : static_cast<int>(own - siblings.cbegin());
    // Maps a row of the shortened list to the real one. With the node at row 1 of four siblings,
    // rows 0, 1 and 2 read the real rows 0, 2 and 3.
    const auto at = [&](int row) {
        return siblings[static_cast<size_t>(skipped >= 0 && row >= skipped ? row + 1 : row)];
    };
    int low = 0;
    int high = static_cast<int>(siblings.size()) - (skipped >= 0 ? 1 : 0);
    while (low < high) {
        const int middle = (low + high) / 2;
        if (before(node, at(middle)))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// A channel whose category isn't known goes to the top level. Its record keeps the category id, by
// which upsertCategory finds it later.
ChannelTreeModel::Node* ChannelTreeModel::parentFor(const Channel& channel) {
    if (!channel.categoryId)
        return nullptr;
    const auto it = m_categories.find(*channel.categoryId);
    return it == m_categories.end() ? nullptr : it->second.get();
}

// The id must not be registered yet: insert_or_assign would destroy the old node while a sibling
// list still points to it. Callers look the id up first.
void ChannelTreeModel::insertNode(std::unique_ptr<Node> owned, Node* parent) {
    Node* node = owned.get();
    node->parent = parent;
    std::vector<Node*>& siblings = childrenOf(parent);
    const int row = sortedRow(node, siblings);
    beginInsertRows(indexOf(parent), row, row);
    siblings.insert(siblings.begin() + row, node);
    auto& registry = node->kind == ItemKind::Category ? m_categories : m_channels;
    registry.insert_or_assign(node->id, std::move(owned));
    endInsertRows();
}

// The row is the final one, counted without the node, as sortedRow gives it.
void ChannelTreeModel::moveNode(Node* node, Node* newParent, int row) {
    Node* oldParent = node->parent;
    const int from = rowOf(node);
    // Qt refuses a move onto the same place, and endMoveRows must not follow a refused
    // beginMoveRows.
    if (oldParent == newParent && row == from)
        return;
    const QModelIndex source = indexOf(oldParent);
    const QModelIndex destination = indexOf(newParent);
    // Within one parent the destination counts rows before the move.
    const int destinationRow = oldParent == newParent && row > from ? row + 1 : row;
    beginMoveRows(source, from, from, destination, destinationRow);
    std::vector<Node*>& oldSiblings = childrenOf(oldParent);
    oldSiblings.erase(oldSiblings.begin() + from);
    std::vector<Node*>& newSiblings = childrenOf(newParent);
    newSiblings.insert(newSiblings.begin() + row, node);
    node->parent = newParent;
    endMoveRows();
}

void ChannelTreeModel::placeNode(Node* node, Node* newParent) {
    moveNode(node, newParent, sortedRow(node, childrenOf(newParent)));
}

void ChannelTreeModel::removeNode(Node* node) {
    if (node->kind == ItemKind::Category) {
        // A copy, because placeNode takes each child out of node->children during the loop.
        // Channels outlive their category and move to the top level before its row goes.
        const std::vector<Node*> orphans = node->children;
        for (Node* child : orphans)
            placeNode(child, nullptr);
    }
    std::vector<Node*>& siblings = childrenOf(node->parent);
    // Looked up only after the children have moved out, since those sorted in above the category
    // push its row down.
    const int row = rowOf(node);
    beginRemoveRows(indexOf(node->parent), row, row);
    siblings.erase(siblings.begin() + row);
    auto& registry = node->kind == ItemKind::Category ? m_categories : m_channels;
    // Destroyed once views have let go of the row.
    const std::unique_ptr<Node> removed = std::move(registry.extract(node->id).mapped());
    endRemoveRows();
}

// Without reposition a changed position is only recorded and the caller sorts afterwards; a
// changed category moves the node in either case, because sorting never crosses parents.
void ChannelTreeModel::updateChannel(Node* node, const Channel& channel, bool reposition) {
    // A reference into the node, so every comparison has to come before the record is overwritten.
    const Channel& old = node->channel;
    QList<int> roles;
    if (old.name != channel.name)
        roles << Qt::DisplayRole << NameRole << LabelRole;
    if (old.type != channel.type) {
        // The label is built from the name and the voice flag, so a change of type alters it too,
        // and it is listed once when both changed.
        roles << ChannelKindRole;
        if (!roles.contains(LabelRole))
            roles << LabelRole;
    }
    if (old.topic != channel.topic)
        roles << TopicRole;
    const bool orderChanged = old.position != channel.position;
    node->channel = channel;
    node->position = channel.position;
    if (!roles.isEmpty()) {
        const QModelIndex at = indexOf(node);
        emit dataChanged(at, at, roles);
    }
    Node* parent = parentFor(channel);
    if (parent != node->parent || (reposition && orderChanged))
        placeNode(node, parent);
}

// Categories sit at the top level only, so a change of position is the one reason to move them.
void ChannelTreeModel::updateCategory(Node* node, const ChannelCategory& category,
                                      bool reposition) {
    const bool renamed = node->category.name != category.name;
    const bool orderChanged = node->position != category.position;
    node->category = category;
    node->position = category.position;
    if (renamed) {
        const QModelIndex at = indexOf(node);
        emit dataChanged(at, at, {Qt::DisplayRole, NameRole, LabelRole});
    }
    if (reposition && orderChanged)
        placeNode(node, nullptr);
}

void ChannelTreeModel::sortChildren(Node* parent) {
    std::vector<Node*>& children = childrenOf(parent);
    // Insertion sort by moves: a refresh usually changes little, so this is
    // one pass of comparisons and a move per misplaced row.
    for (size_t row = 1; row < children.size(); ++row) {
        Node* node = children[row];
        if (!before(node, children[row - 1]))
            continue;
        // The rows above this one are already sorted, so the search covers just them. With
        // positions 1, 2, 0 the third row is compared with 2, then with 1, and moves to row 0.
        int low = 0;
        int high = static_cast<int>(row);
        while (low < high) {
            const int middle = (low + high) / 2;
            if (before(node, children[static_cast<size_t>(middle)]))
                high = middle;
            else
                low = middle + 1;
        }
        moveNode(node, parent, low);
    }
}

void ChannelTreeModel::sortAll() {
    sortChildren(nullptr);
    // Sorting a category reorders its own children only, so the top-level list stays unchanged
    // while it is walked.
    for (Node* node : m_topLevel) {
        if (node->kind == ItemKind::Category)
            sortChildren(node);
    }
}

// For the server already shown, rows are kept and changed one by one instead of reset, so that
// views can hold on to what they tie to a row, such as selection or expansion.
void ChannelTreeModel::setStructure(const QString& serverId,
                                    const QList<ChannelCategory>& categories,
                                    const QList<Channel>& channels) {
    if (serverId != m_serverId) {
        // Another server is another tree: nothing of the old one stays.
        beginResetModel();
        m_topLevel.clear();
        m_channels.clear();
        m_categories.clear();
        m_serverId = serverId;
        // Categories come first, because parentFor can only find those already registered.
        for (const ChannelCategory& category : categories) {
            // Of records with the same id the first is kept; a second node would leave a list
            // pointing to a destroyed one.
            if (m_categories.contains(category.id))
                continue;
            auto node = makeNode(category);
            m_topLevel.push_back(node.get());
            m_categories.emplace(category.id, std::move(node));
        }
        for (const Channel& channel : channels) {
            if (m_channels.contains(channel.id))
                continue;
            auto node = makeNode(channel);
            node->parent = parentFor(channel);
            childrenOf(node->parent).push_back(node.get());
            m_channels.emplace(channel.id, std::move(node));
        }
        const auto order = [this](const Node* a, const Node* b) {
            return before(a, b);
        };
        // Inside a reset no row signals are due, so the lists are sorted directly instead of
        // through moveNode.
        std::stable_sort(m_topLevel.begin(), m_topLevel.end(), order);
        for (Node* node : m_topLevel)
            std::stable_sort(node->children.begin(), node->children.end(), order);
        endResetModel();
        emit serverIdChanged();
        return;
    }

    QSet<QString> categoryIds;
    for (const ChannelCategory& category : categories)
        categoryIds.insert(category.id);
    QSet<QString> channelIds;
    for (const Channel& channel : channels)
        channelIds.insert(channel.id);

    // Gathers the nodes before any is removed, since removeNode takes entries out of the registry
    // being walked.
    const auto vanished = [](const Registry& registry, const QSet<QString>& wanted) {
        std::vector<Node*> gone;
        for (const auto& [id, node] : registry) {
            if (!wanted.contains(id))
                gone.push_back(node.get());
        }
        return gone;
    };
    // Channels go before categories, so that a channel about to vanish isn't first moved to the
    // top level with its category's other children.
    for (Node* node : vanished(m_channels, channelIds))
        removeNode(node);
    for (Node* node : vanished(m_categories, categoryIds))
        removeNode(node);
    // Records change in place first; one sorting pass then moves what moved,
    // since positions renumbered across many rows are only consistent once
    // all of them are applied.
    for (const ChannelCategory& category : categories) {
        if (const auto it = m_categories.find(category.id); it != m_categories.end())
            updateCategory(it->second.get(), category, false);
        else
            insertNode(makeNode(category), nullptr);
    }
    for (const Channel& channel : channels) {
        // New categories are in place by now, so an existing channel that names one moves into it
        // here.
        if (const auto it = m_channels.find(channel.id); it != m_channels.end())
            updateChannel(it->second.get(), channel, false);
        else
            insertNode(makeNode(channel), parentFor(channel));
    }
    sortAll();
}

// Records of another server are ignored, so late news about one can't mix into this tree.
void ChannelTreeModel::upsertChannel(const Channel& channel) {
    if (channel.serverId != m_serverId)
        return;
    if (const auto it = m_channels.find(channel.id); it != m_channels.end()) {
        updateChannel(it->second.get(), channel, true);
        return;
    }
    insertNode(makeNode(channel), parentFor(channel));
}

void ChannelTreeModel::removeChannel(const QString& channelId) {
    if (const auto it = m_channels.find(channelId); it != m_channels.end())
        removeNode(it->second.get());
}

void ChannelTreeModel::upsertCategory(const ChannelCategory& category) {
    if (category.serverId != m_serverId)
        return;
    if (const auto it = m_categories.find(category.id); it != m_categories.end()) {
        updateCategory(it->second.get(), category, true);
        return;
    }
    insertNode(makeNode(category), nullptr);
    // Channels that named the category before it arrived move into it.
    Node* added = m_categories.at(category.id).get();
    // Walks a copy, because placeNode takes rows out of the top-level list.
    for (Node* node : std::vector<Node*>(m_topLevel)) {
        if (node->kind == ItemKind::Channel && node->channel.categoryId == category.id)
            placeNode(node, added);
    }
}

// The category's channels stay, moved to the top level by removeNode.
void ChannelTreeModel::removeCategory(const QString& categoryId) {
    if (const auto it = m_categories.find(categoryId); it != m_categories.end())
        removeNode(it->second.get());
}

// Drops the tree and the server id, but keeps the active channel id, the two sources and the id
// comparator for the next structure.
void ChannelTreeModel::clear() {
    if (m_serverId.isEmpty() && m_topLevel.empty())
        return;
    beginResetModel();
    m_topLevel.clear();
    m_channels.clear();
    m_categories.clear();
    m_serverId.clear();
    endResetModel();
    emit serverIdChanged();
}

void ChannelTreeModel::setActiveChannelId(const std::optional<QString>& channelId) {
    if (m_activeChannelId == channelId)
        return;
    // The new id is stored before any signal, since views read data again in response. Both rows
    // also announce UnreadRole: a channel with 3 unread messages stops showing as unread when
    // opened, and one left with unread messages shows them again.
    const std::optional<QString> previous = std::exchange(m_activeChannelId, channelId);
    for (const std::optional<QString>& id : {previous, channelId}) {
        if (const QModelIndex at = id ? indexOfChannel(*id) : QModelIndex(); at.isValid())
            emit dataChanged(at, at, {ActiveRole, UnreadRole});
    }
}

// One dataChanged range can only span rows of one parent, so the top level and each category with
// channels get their own.
void ChannelTreeModel::announceEveryRow(const QList<int>& roles) {
    if (!m_topLevel.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), roles);
    for (Node* node : m_topLevel) {
        if (node->children.empty())
            continue;
        const QModelIndex parent = indexOf(node);
        emit dataChanged(index(0, 0, parent),
                         index(static_cast<int>(node->children.size()) - 1, 0, parent), roles);
    }
}

// The count is asked for on each read and never cached; unreadChanged has to follow whenever it
// changes for a channel. An empty function makes no channel unread.
void ChannelTreeModel::setUnreadSource(std::function<int(const QString&)> unreadCount) {
    m_unreadCount = std::move(unreadCount);
    announceEveryRow({UnreadRole});
}

void ChannelTreeModel::setTagCountSource(std::function<int(const QString&)> tagCount) {
    m_tagCount = std::move(tagCount);
    announceEveryRow({TagBadgeRole});
}

void ChannelTreeModel::tagCountChanged(const QString& channelId) {
    if (const QModelIndex at = indexOfChannel(channelId); at.isValid())
        emit dataChanged(at, at, {TagBadgeRole});
}

void ChannelTreeModel::setParticipantSource(
    std::function<QList<core::VoiceParticipant>(const QString&)> participants) {
    m_participants = std::move(participants);
    announceEveryRow({ParticipantNamesRole, ParticipantIdsRole});
}

// Makes views ask the source again for this channel; an id not in the tree is ignored.
void ChannelTreeModel::participantsChanged(const QString& channelId) {
    if (const QModelIndex at = indexOfChannel(channelId); at.isValid())
        emit dataChanged(at, at, {ParticipantNamesRole, ParticipantIdsRole});
}

void ChannelTreeModel::unreadChanged(const QString& channelId) {
    if (const QModelIndex at = indexOfChannel(channelId); at.isValid())
        emit dataChanged(at, at, {UnreadRole});
}

// Rows that the new comparison puts elsewhere are moved one by one, without a reset.
void ChannelTreeModel::setIdComparator(IdComparator comparator) {
    m_compareIds = std::move(comparator);
    sortAll();
}

// An unknown id gives an invalid index, which the notifying methods check before they emit.
QModelIndex ChannelTreeModel::indexOfChannel(const QString& channelId) const {
    const auto it = m_channels.find(channelId);
    return it == m_channels.end() ? QModelIndex() : indexOf(it->second.get());
}

QModelIndex ChannelTreeModel::indexOfCategory(const QString& categoryId) const {
    const auto it = m_categories.find(categoryId);
    return it == m_categories.end() ? QModelIndex() : indexOf(it->second.get());
}

} // namespace parlevo::chat
