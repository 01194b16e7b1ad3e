#pragma once

#include "client/chat/ChatRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace parlevo::chat {

using core::ChannelLayout;
using core::LayoutItem;

// Returns <0, 0 or >0 like QString::compare. Ids that compare equal fall back
// to their code units, so the order is always total.
using IdComparator = std::function<int(const QString&, const QString&)>;

// Code-unit order: the comparison used until the interface language's
// collator is known.
int compareIdsByCodeUnits(const QString& a, const QString& b);

// What places a category or a channel among its siblings in the sidebar.
struct DisplayKey {
    int position = 0;
    const QString& id;
    bool isCategory = false;
};

// Display order: `position` ascending, equal positions by id through the
// comparator, then by code units, then a category before a channel. The
// tree and the layout moves share it, so slot indices mean the rows shown.
bool displaysBefore(const DisplayKey& a, const DisplayKey& b, const IdComparator& compareIds);

// Where a dragged item is dropped. The index counts slots of the list as
// shown before the drag: 0 is before its first entry, its length after the
// last one.
struct DropTarget {
    enum class Scope { TopLevel, Category };
    Scope scope = Scope::TopLevel;
    // Only for Scope::Category.
    QString categoryId;
    int index = 0;

    static DropTarget topLevel(int index);
    static DropTarget inCategory(const QString& categoryId, int index);
    bool operator==(const DropTarget&) const = default;
};

// A server's categories and channels as the sidebar shows them. Categories
// and top-level channels share the top level; a channel whose category is not
// listed shows there too.
struct LayoutOrder {
    // Categories and top-level channels interleaved.
    QList<LayoutItem> topLevel;
    // Every listed category's channel ids, empty for a category without any.
    QHash<QString, QStringList> channelIds;
    bool operator==(const LayoutOrder&) const = default;
};

// One server's categories and channels.
struct ChannelStructure {
    QList<ChannelCategory> categories;
    QList<Channel> channels;
    bool operator==(const ChannelStructure&) const = default;
};

// Display order: `position` ascending, equal positions by id through the
// comparator, then categories before channels. Repeated ids count once, at
// their first record.
LayoutOrder displayOrder(const QList<ChannelCategory>& categories, const QList<Channel>& channels,
                         const IdComparator& compareIds = compareIdsByCodeUnits);

// The layout after dropping the item on the target, or none when the item is
// not listed, the target category is not listed, or a category is dropped
// into a category (categories do not nest). The lists keep their records and
// their order; every record gets the place it now shows at: top-level
// entries are numbered 0, 1, … across the top level (channels there without
// a category), each category's channels 0, 1, … inside it.
std::optional<ChannelStructure>
moveLayoutItem(const QList<ChannelCategory>& categories, const QList<Channel>& channels,
               const LayoutItem& item, const DropTarget& target,
               const IdComparator& compareIds = compareIdsByCodeUnits);

// The body of a layout save: every category and every channel with its place.
ChannelLayout channelLayoutOf(const ChannelStructure& structure);

} // namespace parlevo::chat
