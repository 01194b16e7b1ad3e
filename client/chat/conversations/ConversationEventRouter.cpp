#include "client/chat/conversations/ConversationEventRouter.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/conversations/ConversationStore.h"
#include "client/core/ToastStore.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubEventDispatcher.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/SessionStore.h"

namespace parlevo::chat {

ConversationEventRouter::ConversationEventRouter(Services services, QObject* parent)
    : QObject(parent) {
    using D = core::HubEventDispatcher;
    ConversationStore& conversations = services.conversations;
    core::SessionStore& session = services.session;
    core::Localizer& localizer = services.localizer;
    core::ToastStore& toasts = services.toasts;
    const auto refresh = [&conversations](const QString& conversationId) {
        core::fireAndForget(conversations.refreshSummary(conversationId), lcChat,
                            "[signalr] reloading a conversation");
    };
    const auto me = [&session] {
        return session.user() ? session.user()->id : QString();
    };
    connect(&services.events, &D::conversationUpdated, this, refresh);
    connect(&services.events, &D::friendConversationChanged, this, refresh);
    connect(&services.events, &D::profileUpdated, &conversations,
            &ConversationStore::updateUserProfile);
    connect(
        &services.events, &D::voicePingReceived, this,
        [refresh, me, &localizer, &toasts](const core::VoicePing& ping) {
            if (ping.actorUserId && *ping.actorUserId == me())
                return;
            refresh(ping.conversationId);
            const QString actor = ping.actorDisplayName.value_or(QString()).trimmed();
            const QString label = ping.conversationName.value_or(QString()).trimmed();
            toasts.info(localizer.translate(
                QStringLiteral("signalr.voicePingInvite"),
                {{QStringLiteral("actor"),
                  actor.isEmpty() ? localizer.translate(QStringLiteral("common.unknown")) : actor},
                 {QStringLiteral("label"), label.isEmpty() ? localizer.translate(QStringLiteral(
                                                                 "signalr.voicePingDefaultLabel"))
                                                           : label}}));
        });
}

} // namespace parlevo::chat
