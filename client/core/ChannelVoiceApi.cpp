/*
 * Joins and leaves the voice session of a channel through POST requests that carry the channel id
 * in the path; only joining hands an answer back.
 */
#include "client/core/ChannelVoiceApi.h"

#include "client/core/ApiClient.h"
#include "client/core/ApiRequest.h"

#include <QJsonArray>

namespace parlevo::core {

QCoro::Task<QJsonValue> ChannelVoiceApi::join(QString channelId) {
    ApiRequest request{"POST", route(u"/channels/{}/voice/join", {channelId})};
    return m_api.send(std::move(request));
}

QCoro::Task<> ChannelVoiceApi::leave(QString channelId) {
    ApiRequest request{"POST", route(u"/channels/{}/voice/leave", {channelId})};
    return m_api.sendWithoutResult(std::move(request));
}

} // namespace parlevo::core
