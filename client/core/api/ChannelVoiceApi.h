#pragma once

#include "client/core/records/VoiceRecords.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

class ApiClient;

// Joining and leaving a channel's voice room.
// Paths are built here only; every call goes through the `api` request path.
class ChannelVoiceApi {
public:
    explicit ChannelVoiceApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<JoinVoiceResponse> join(QString channelId);
    QCoro::Task<> leave(QString channelId);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
