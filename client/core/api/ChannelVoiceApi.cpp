/*
 * Posts to a channel's voice routes through ApiClient; joining reads the body, leaving ignores it.
 */
#include "client/core/api/ChannelVoiceApi.h"

#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiRequest.h"

namespace parlevo::core {

QCoro::Task<JoinVoiceResponse> ChannelVoiceApi::join(QString channelId) {
    return m_api.sendAndRead(ApiRequest::post(route(u"/channels/{}/voice/join", {channelId})),
                             [](const QJsonValue& body) {
                                 // The scope comes from this caller, not from the body;
                                 // ConversationApi::joinVoice passes Conversation to the same
                                 // reader.
                                 return JoinVoiceResponse::fromJson(body, VoiceScope::Channel);
                             });
}

QCoro::Task<> ChannelVoiceApi::leave(QString channelId) {
    return m_api.sendWithoutResult(
        ApiRequest::post(route(u"/channels/{}/voice/leave", {channelId})));
}

} // namespace parlevo::core
