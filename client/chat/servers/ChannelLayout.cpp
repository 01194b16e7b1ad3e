/*
 * Works out the order in which a server's categories and channels appear, and renumbers them when
 * one is moved. displayOrder turns records with positions into ordered lists; moveLayoutItem takes
 * the item out of those lists, inserts it at the drop slot and writes the list indices back into
 * copies of the records. Both rest on displaysBefore, so a slot index means the same row in each.
 * The functions share no state, and the record lists passed in stay unchanged.
 */
#include "client/chat/servers/ChannelLayout.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace parlevo::chat {

namespace {

struct Entry {
    LayoutItem item;
    int position = 0;
};

bool isCategory(const LayoutItem& item) {
    return item.kind == LayoutItem::Kind::Category;
}

bool before(const Entry& a, const Entry& b, const IdComparator& compareIds) {
    return displaysBefore({a.position, a.item.id, isCategory(a.item)},
                          {b.position, b.item.id, isCategory(b.item)}, compareIds);
}

// Sorts whole entries and keeps only what extract picks from each, so one ordering yields items
// for the top level and bare ids for a category.
template <typename Item>
QList<Item> sorted(std::vector<Entry> entries, const IdComparator& compareIds,
                   Item (*extract)(const Entry&)) {
    std::stable_sort(entries.begin(), entries.end(), [&compareIds](const Entry& a, const Entry& b) {
        return before(a, b, compareIds);
    });
    QList<Item> items;
    items.reserve(static_cast<qsizetype>(entries.size()));
    for (const Entry& entry : entries)
        items.append(extract(entry));
    return items;
}

LayoutItem itemOf(const Entry& entry) {
    return entry.item;
}

QString idOf(const Entry& entry) {
    return entry.item.id;
}

// Where an item was taken from, to shift a drop behind it in the same list.
struct Removal {
    // Empty for the top level.
    std::optional<QString> categoryId;
    qsizetype index = 0;
};

// Removes the item from the list that holds it and reports where it stood. A category can only be
// at the top level, so a miss there ends its search. Without a match the order is left as it was.
std::optional<Removal> take(LayoutOrder& order, const LayoutItem& item) {
    if (const qsizetype at = order.topLevel.indexOf(item); at >= 0) {
        order.topLevel.removeAt(at);
        return Removal{std::nullopt, at};
    }
    if (isCategory(item))
        return std::nullopt;
    for (auto it = order.channelIds.begin(); it != order.channelIds.end(); ++it) {
        if (const qsizetype at = it->indexOf(item.id); at >= 0) {
            it->removeAt(at);
            return Removal{it.key(), at};
        }
    }
    return std::nullopt;
}

// Slots count the list as shown, with the item still in it: a drop behind
// the item's old place lands one entry earlier once it is gone.
qsizetype slotAfterRemoval(int index, qsizetype shortenedLength, bool takenFromThisList,
                           qsizetype takenAt) {
    // In a list of four rows, moving index 1 to slot 3 gives a shortened length of 3 and a shown
    // length of 4; the slot passes the clamp as 3 and drops to 2, because 1 < 3. Slots 1 and 2
    // both come out as 1, the old place.
    const qsizetype shownLength = shortenedLength + (takenFromThisList ? 1 : 0);
    qsizetype slot = std::clamp<qsizetype>(index, 0, shownLength);
    if (takenFromThisList && takenAt < slot)
        --slot;
    return slot;
}

} // namespace

bool displaysBefore(const DisplayKey& a, const DisplayKey& b, const IdComparator& compareIds) {
    if (a.position != b.position)
        return a.position < b.position;
    if (const int order = compareIds(a.id, b.id); order != 0)
        return order < 0;
    // The comparator may call two different ids equal; without this step their order would depend
    // on the input order.
    if (a.id != b.id)
        return a.id < b.id;
    // Decides only when a category and a channel share both position and id. Two keys of the same
    // kind give false both ways, as the sort requires of equal elements.
    return a.isCategory && !b.isCategory;
}

int compareIdsByCodeUnits(const QString& a, const QString& b) {
    return QString::compare(a, b);
}

DropTarget DropTarget::topLevel(int index) {
    return DropTarget{Scope::TopLevel, {}, index};
}

DropTarget DropTarget::inCategory(const QString& categoryId, int index) {
    return DropTarget{Scope::Category, categoryId, index};
}

LayoutOrder displayOrder(const QList<ChannelCategory>& categories, const QList<Channel>& channels,
                         const IdComparator& compareIds) {
    std::vector<Entry> topLevel;
    QHash<QString, std::vector<Entry>> inside;
    for (const ChannelCategory& category : categories) {
        if (inside.contains(category.id))
            continue;
        // An empty group is stored too, so that a lookup by key tells a listed category from an
        // unknown one.
        inside.insert(category.id, {});
        topLevel.push_back({{LayoutItem::Kind::Category, category.id}, category.position});
    }
    QSet<QString> seenChannels;
    for (const Channel& channel : channels) {
        if (seenChannels.contains(channel.id))
            continue;
        seenChannels.insert(channel.id);
        const Entry entry{{LayoutItem::Kind::Channel, channel.id}, channel.position};
        // find is used rather than operator[], which would create a group for a category that is
        // not listed.
        const auto category = channel.categoryId ? inside.find(*channel.categoryId) : inside.end();
        if (category != inside.end())
            category->push_back(entry);
        else
            topLevel.push_back(entry);
    }

    LayoutOrder order;
    order.topLevel = sorted(std::move(topLevel), compareIds, &itemOf);
    for (auto it = inside.begin(); it != inside.end(); ++it)
        order.channelIds.insert(it.key(), sorted(std::move(*it), compareIds, &idOf));
    return order;
}

std::optional<ChannelStructure> moveLayoutItem(const QList<ChannelCategory>& categories,
                                               const QList<Channel>& channels,
                                               const LayoutItem& item, const DropTarget& target,
                                               const IdComparator& compareIds) {
    LayoutOrder order = displayOrder(categories, channels, compareIds);
    // Checked before anything is taken out; it also guarantees that the operator[] further down
    // finds an existing list instead of adding one.
    if (target.scope == DropTarget::Scope::Category &&
        (isCategory(item) || !order.channelIds.contains(target.categoryId)))
        return std::nullopt;
    const std::optional<Removal> removal = take(order, item);
    if (!removal)
        return std::nullopt;

    if (target.scope == DropTarget::Scope::TopLevel) {
        const bool sameList = !removal->categoryId;
        order.topLevel.insert(
            slotAfterRemoval(target.index, order.topLevel.size(), sameList, removal->index), item);
    } else {
        QStringList& ids = order.channelIds[target.categoryId];
        // An item from the top level has no category here and so never equals the target, which
        // limits the shift to moves within one category.
        const bool sameList = removal->categoryId == target.categoryId;
        ids.insert(slotAfterRemoval(target.index, ids.size(), sameList, removal->index), item.id);
    }

    // All entries are renumbered, not just the moved one, so gaps and ties disappear: positions 3,
    // 3, 8 become 0, 1, 2.
    QHash<QString, int> categoryPositions;
    QHash<QString, std::pair<std::optional<QString>, int>> channelPlaces;
    for (qsizetype at = 0; at < order.topLevel.size(); ++at) {
        const LayoutItem& entry = order.topLevel[at];
        if (isCategory(entry))
            categoryPositions.insert(entry.id, static_cast<int>(at));
        else
            channelPlaces.insert(entry.id, {std::nullopt, static_cast<int>(at)});
    }
    for (auto it = order.channelIds.cbegin(); it != order.channelIds.cend(); ++it) {
        for (qsizetype at = 0; at < it->size(); ++at)
            channelPlaces.insert(it->at(at), {it.key(), static_cast<int>(at)});
    }

    // Places are looked up by id, so repeated records of one id all receive the same place.
    ChannelStructure moved{categories, channels};
    for (ChannelCategory& category : moved.categories)
        category.position = categoryPositions.value(category.id, category.position);
    for (Channel& channel : moved.channels) {
        const auto place = channelPlaces.constFind(channel.id);
        if (place == channelPlaces.cend())
            continue;
        channel.categoryId = place->first;
        channel.position = place->second;
    }
    return moved;
}

ChannelLayout channelLayoutOf(const ChannelStructure& structure) {
    ChannelLayout layout;
    layout.categories.reserve(structure.categories.size());
    for (const ChannelCategory& category : structure.categories)
        layout.categories.append({category.id, category.position});
    layout.channels.reserve(structure.channels.size());
    for (const Channel& channel : structure.channels)
        layout.channels.append({channel.id, channel.categoryId, channel.position});
    return layout;
}

} // namespace parlevo::chat
