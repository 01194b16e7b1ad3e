/*
 * Holds the state of the report dialog and sends the report. The dialog is open exactly while
 * m_messageId has a value: openFor sets it and closeDialog resets it. While m_submitting is set,
 * openFor, cancel and setTimeline leave the message alone, so send decides at its end whether the
 * dialog closes.
 */
#include "client/chat/messageactions/ReportDialog.h"

#include "client/chat/ChatLogging.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"

#include <QPointer>

namespace parlevo::chat {

namespace {

constexpr int kConflict = 409;

QCoro::Task<> quietly(QCoro::Task<bool> request) {
    co_await std::move(request);
}

} // namespace

ReportDialog::ReportDialog(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {}

void ReportDialog::setTimeline(const std::optional<QString>& timelineId) {
    if (timelineId == m_timelineId)
        return;
    m_timelineId = timelineId;
    // During a send the dialog stays; send compares the timelines afterwards and closes it then.
    if (!m_submitting)
        closeDialog();
}

void ReportDialog::setReason(const QString& reason) {
    // Cut before comparing: of 520 characters the first 500 are kept, and the signal is sent only
    // if those differ from the held text.
    const QString kept = reason.left(kMaxReasonLength);
    if (kept == m_reason)
        return;
    m_reason = kept;
    emit reasonChanged();
}

void ReportDialog::setSubmitting(bool submitting) {
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}

void ReportDialog::closeDialog() {
    // Read before the reset, because isOpen() is derived from m_messageId.
    const bool wasOpen = isOpen();
    m_messageId.reset();
    setReason({});
    if (wasOpen)
        emit openChanged();
}

bool ReportDialog::offers(const QString& messageId) const {
    return m_timelineId && m_services.reportable(*m_timelineId, messageId);
}

void ReportDialog::openFor(const QString& messageId) {
    if (m_submitting || !offers(messageId))
        return;
    m_messageId = messageId;
    setReason({});
    // Sent even when the dialog was already open for another message, as messageId shares this
    // signal.
    emit openChanged();
}

void ReportDialog::cancel() {
    if (!m_submitting)
        closeDialog();
}

void ReportDialog::submit() {
    core::fireAndForget(quietly(send()), lcChat, "[app] reporting a message");
}

QCoro::Task<bool> ReportDialog::send() {
    if (!isOpen() || !m_timelineId || m_submitting)
        co_return false;
    const QPointer<ReportDialog> self(this);
    // Copied because setTimeline may change the member during the wait; the copy also serves the
    // comparison at the end.
    const QString timelineId = *m_timelineId;
    const QString trimmed = m_reason.trimmed();
    // A reason of spaces only trims to nothing and is sent as none.
    const std::optional<QString> reason = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    setSubmitting(true);
    bool closes = true;
    try {
        QCoro::Task<> request = m_services.send(timelineId, *m_messageId, reason);
        co_await std::move(request);
        toasts.success(localizer.translate(QStringLiteral("chat.reportSent")));
    } catch (const core::ApiError& error) {
        if (error.status == kConflict) {
            toasts.info(localizer.translate(QStringLiteral("chat.reportAlreadySent")));
        } else {
            qCWarning(lcChat) << "[app] reporting a message failed:" << error.code;
            toasts.error(localizer.getErrorMessage(error, QStringLiteral("chat.reportFailed")));
            closes = false;
        }
    } catch (const core::SessionEnded&) {
        // The end of the session shows no toast here and leaves the dialog open.
        closes = false;
    }
    // The toasts above need only the references taken earlier; from here on members are touched,
    // so the dialog must still exist.
    if (!self)
        co_return closes;
    setSubmitting(false);
    // A dialog left open for another try does not outlive its timeline.
    if (closes || m_timelineId != timelineId)
        closeDialog();
    co_return closes;
}

} // namespace parlevo::chat
