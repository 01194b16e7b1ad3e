/*
 * Turns an id taken from a request into a channel or category record, answering 404 both when the
 * server has no such record and when the caller lacks ViewChannel on it.
 */
#include "devservice/routes/ChannelLookup.h"

#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/ServiceError.h"

namespace devservice {

ChannelRecord visibleChannel(ServiceContext& ctx, const ServerAccess& access,
                             const QString& channelId) {
    // The lookup goes by id alone, so the channel's serverId has to be compared too; without that,
    // a channel of another server would pass under this one's access.
    const auto channel = ctx.channels.channel(channelId);
    if (!channel || channel->serverId != access.server.id ||
        !ctx.access.channelPermissions(access, *channel).contains(permissions::ViewChannel))
        notFound(QStringLiteral("channels.channel_not_found"),
                 QStringLiteral("Channel not found."));
    return *channel;
}

CategoryRecord visibleCategory(ServiceContext& ctx, const ServerAccess& access,
                               const QString& categoryId) {
    const auto category = ctx.channels.category(access.server.id, categoryId);
    if (!category ||
        !ctx.access.categoryPermissions(access, category->id).contains(permissions::ViewChannel))
        notFound(QStringLiteral("channels.category_not_found"),
                 QStringLiteral("Category not found."));
    return *category;
}

} // namespace devservice
