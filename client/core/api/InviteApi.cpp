/*
 * Looks up an invite by its code and redeems it, through ApiClient.
 */
#include "client/core/api/InviteApi.h"

#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiRequest.h"

namespace parlevo::core {

QCoro::Task<InvitePreview> InviteApi::get(QString inviteCode) {
    return m_api.sendForRecord<InvitePreview>(ApiRequest::get(route(u"/invites/{}", {inviteCode})));
}

QCoro::Task<Server> InviteApi::join(QString inviteCode) {
    // The code alone identifies the target, so no server id or body is sent.
    return m_api.sendForRecord<Server>(ApiRequest::post(route(u"/invites/{}/join", {inviteCode})));
}

} // namespace parlevo::core
