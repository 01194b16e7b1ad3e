/*
 * Looks up or joins an invite by its code, which goes in the path, and hands the client's pending
 * answer back unparsed; joining adds `/join` and posts without a body.
 */
#include "client/core/InviteApi.h"

#include "client/core/ApiClient.h"
#include "client/core/ApiRequest.h"

#include <QJsonArray>

namespace parlevo::core {

QCoro::Task<QJsonValue> InviteApi::get(QString inviteCode) {
    ApiRequest request{"GET", route(u"/invites/{}", {inviteCode})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> InviteApi::join(QString inviteCode) {
    ApiRequest request{"POST", route(u"/invites/{}/join", {inviteCode})};
    return m_api.send(std::move(request));
}

} // namespace parlevo::core
