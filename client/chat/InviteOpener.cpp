/*
 * Joins the server behind an invite code, opens it in the current workspace and reports the
 * outcome as a toast. A join refused because the user is already a member turns into a lookup of
 * the invite, so that the server opens all the same. m_inProgress holds codes being tried as well
 * as those that succeeded, which is what stops a second opening.
 */
#include "client/chat/InviteOpener.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/Workspace.h"
#include "client/core/AppContext.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/ApiError.h"
#include "client/core/i18n/Localizer.h"

#include <QPointer>

namespace parlevo::chat {
namespace {

const QString kAlreadyMember = QStringLiteral("invites.already_member");

} // namespace

InviteOpener::InviteOpener(core::AppContext& context, CurrentWorkspace workspace, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_workspace(std::move(workspace)) {}

QCoro::Task<> InviteOpener::openInvite(QString inviteCode) {
    if (inviteCode.isEmpty() || m_inProgress.contains(inviteCode))
        co_return;
    m_inProgress.insert(inviteCode);
    // This object may be destroyed while the coroutine waits, so the pointer is checked before
    // members are used for the workspace. The localizer and toasts are fetched now for the same
    // reason.
    QPointer<InviteOpener> self(this);
    core::Localizer& localizer = m_context.localizer();
    core::ToastStore& toasts = m_context.toasts();

    std::optional<core::ApiError> failure;
    try {
        const Server server = co_await m_context.api().inviteApi.join(inviteCode);
        if (Workspace* workspace = self ? m_workspace() : nullptr)
            co_await workspace->openJoinedServer(server.id, server);
        toasts.success(localizer.translate(QStringLiteral("app.invite.accepted")));
        co_return;
    } catch (const core::ApiError& error) {
        // The error is stored because C++ does not allow co_await inside a catch block, and the
        // lookup below needs it.
        failure = error;
    } catch (const core::SessionEnded&) {
        co_return;
    }

    if (failure->code == kAlreadyMember) {
        try {
            const core::InvitePreview invite = co_await m_context.api().inviteApi.get(inviteCode);
            if (Workspace* workspace = self ? m_workspace() : nullptr)
                co_await workspace->openJoinedServer(invite.serverId, std::nullopt);
            toasts.info(localizer.translate(QStringLiteral("app.invite.alreadyOpened")));
            co_return;
        } catch (const core::ApiError& error) {
            qCWarning(lcChat) << "[app] invite lookup after join conflict failed";
            // The lookup's error replaces the join's, so the toast explains what finally failed.
            failure = error;
        } catch (const core::SessionEnded&) {
            co_return;
        }
    }

    // Only a failed attempt reaches this point, and removing the code lets the user try it again.
    if (self)
        m_inProgress.remove(inviteCode);
    toasts.error(localizer.getErrorMessage(*failure, QStringLiteral("app.invite.openFailed")));
}

} // namespace parlevo::chat
