#include "devservice/domain/ServerSetup.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"

namespace devservice {

ServerRecord createServer(ServiceContext& ctx, const QString& ownerId, const QString& name) {
    ServerRecord server{newId(), name, ownerId, {}, {}, nowIso(), 1, {}, {}};
    ctx.servers.create(server);
    ctx.servers.addMember(server.id, ownerId);
    RoleRecord everyone;
    everyone.id = newId();
    everyone.serverId = server.id;
    everyone.name = QStringLiteral("@everyone");
    everyone.permissions = permissions::everyoneDefaults();
    everyone.isDefault = true;
    ctx.roles.create(everyone);

    const CategoryRecord text{newId(), server.id, QStringLiteral("Text channels"), 0};
    const CategoryRecord voice{newId(), server.id, QStringLiteral("Voice channels"), 1};
    ctx.channels.createCategory(text);
    ctx.channels.createCategory(voice);
    ctx.channels.createChannel(
        {newId(), server.id, text.id, QStringLiteral("general"), {}, QStringLiteral("text"), 0});
    ctx.channels.createChannel(
        {newId(), server.id, voice.id, QStringLiteral("Lounge"), {}, QStringLiteral("voice"), 0});
    return server;
}

} // namespace devservice
