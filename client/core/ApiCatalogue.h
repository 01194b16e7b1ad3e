/*
 * Bundles the groups of REST calls into one object by handing the same ApiClient to each group as
 * it is constructed. The groups are plain members, so they live exactly as long as the bundle, and
 * a caller picks a member and calls on it.
 */
#pragma once

#include "client/core/AuthApi.h"
#include "client/core/ChannelVoiceApi.h"
#include "client/core/ConversationApi.h"
#include "client/core/FriendsApi.h"
#include "client/core/InviteApi.h"
#include "client/core/LinkPreviewApi.h"
#include "client/core/MessageApi.h"
#include "client/core/NotificationApi.h"
#include "client/core/ServerApi.h"
#include "client/core/UserApi.h"

namespace parlevo::core {

// Every named REST operation, grouped; domain features call these and never
// build paths themselves.
struct ApiCatalogue {
    // Members are constructed in declaration order, so a new group takes its initialiser here at
    // the same position as its member below.
    explicit ApiCatalogue(ApiClient& api)
        : authApi(api)
        , legalApi(api)
        , serverApi(api)
        , inviteApi(api)
        , userApi(api)
        , friendsApi(api)
        , conversationApi(api)
        , messageApi(api)
        , linkPreviewApi(api)
        , notificationApi(api)
        , channelVoiceApi(api) {}

    AuthApi authApi;
    LegalApi legalApi;
    ServerApi serverApi;
    InviteApi inviteApi;
    UserApi userApi;
    FriendsApi friendsApi;
    ConversationApi conversationApi;
    MessageApi messageApi;
    LinkPreviewApi linkPreviewApi;
    NotificationApi notificationApi;
    ChannelVoiceApi channelVoiceApi;
};

} // namespace parlevo::core
