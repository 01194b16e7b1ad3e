#include "client/chat/servers/AddServerDialog.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/ServerStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"
#include "client/ui/DisplayText.h"

#include <QPointer>
#include <QRegularExpression>

namespace parlevo::chat {

QString normalizeInviteCode(const QString& text) {
    static const QRegularExpression kInLink(QStringLiteral("invite/([^/?#]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = kInLink.match(trimmed);
    return match.hasMatch() ? match.captured(1) : trimmed;
}

AddServerDialog::AddServerDialog(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {}

void AddServerDialog::setTab(Tab tab) {
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged();
    emit stateChanged();
}

void AddServerDialog::setName(const QString& name) {
    const QString kept = ui::leftWhole(name, kNameLimit);
    if (kept == m_name)
        return;
    m_name = kept;
    emit nameChanged();
    emit stateChanged();
}

void AddServerDialog::setCode(const QString& code) {
    if (code == m_code)
        return;
    m_code = code;
    emit codeChanged();
    emit stateChanged();
}

bool AddServerDialog::canCreate() const {
    return !m_busy && !m_name.trimmed().isEmpty();
}

bool AddServerDialog::canJoin() const {
    return !m_busy && !normalizeInviteCode(m_code).isEmpty();
}

void AddServerDialog::show(Tab tab) {
    m_name.clear();
    m_code.clear();
    m_createError.clear();
    m_joinError.clear();
    m_tab = tab;
    m_open = true;
    emit nameChanged();
    emit codeChanged();
    emit tabChanged();
    emit stateChanged();
    emit openChanged();
}

void AddServerDialog::close() {
    if (!m_open || m_busy)
        return;
    m_open = false;
    emit openChanged();
}

void AddServerDialog::submit() {
    if (m_tab == Tab::Create)
        create();
    else
        join();
}

QCoro::Task<bool> AddServerDialog::create() {
    if (!canCreate())
        co_return false;
    QCoro::Task<bool> run =
        arrive(m_services.api.serverApi.create(m_name.trimmed()),
               QStringLiteral("createServer.error.generic"), &AddServerDialog::m_createError);
    co_return co_await std::move(run);
}

QCoro::Task<bool> AddServerDialog::join() {
    if (!canJoin())
        co_return false;
    QCoro::Task<bool> run =
        arrive(m_services.api.inviteApi.join(normalizeInviteCode(m_code)),
               QStringLiteral("createServer.error.invalidInvite"), &AddServerDialog::m_joinError);
    co_return co_await std::move(run);
}

QCoro::Task<bool> AddServerDialog::arrive(QCoro::Task<Server> request, QString fallbackKey,
                                          QString AddServerDialog::*error) {
    const QPointer<AddServerDialog> self(this);
    setBusy(true);
    (this->*error).clear();
    try {
        const Server server = co_await std::move(request);
        if (!self)
            co_return false;
        finish(server);
        co_return true;
    } catch (const core::ApiError& failure) {
        if (self)
            this->*error = m_services.localizer.getErrorMessage(failure, fallbackKey);
    } catch (const core::SessionEnded&) {
    }
    if (self)
        setBusy(false);
    co_return false;
}

void AddServerDialog::finish(const Server& server) {
    m_services.servers.addServer(server);
    m_busy = false;
    m_open = false;
    emit stateChanged();
    emit openChanged();
    core::fireAndForget(m_services.openServer(server.id), lcChat, "[app] opening a new server");
}

void AddServerDialog::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit stateChanged();
}

} // namespace parlevo::chat
