/*
 * Builds the API groups over one ApiClient, so calls from different groups go through the same
 * client, with its token refresh and its closed state. UserApi keeps a plain reference to that
 * client, so the client must outlive the catalogue.
 */
#pragma once

#include "client/core/api/AuthApi.h"
#include "client/core/api/ChannelVoiceApi.h"
#include "client/core/api/ConversationApi.h"
#include "client/core/api/FriendsApi.h"
#include "client/core/api/InviteApi.h"
#include "client/core/api/LinkPreviewApi.h"
#include "client/core/api/MessageApi.h"
#include "client/core/api/NotificationApi.h"
#include "client/core/api/ServerApi.h"
#include "client/core/api/UserApi.h"

namespace parlevo::core {

// Every named REST operation, grouped; domain features call these and never
// build paths themselves.
struct ApiCatalogue {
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
    // Implemented next to AuthApi, which is why the includes name no header for it.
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
