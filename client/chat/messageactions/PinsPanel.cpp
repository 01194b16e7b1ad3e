#include "client/chat/messageactions/PinsPanel.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/messageactions/PanelTexts.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"

#include <QPointer>

namespace parlevo::chat {

namespace {

// Awaits the request and drops its result, for callers that have no use for the bool. The task is
// taken by value, so this coroutine owns it until it finishes.
QCoro::Task<> quietly(QCoro::Task<bool> request) {
    co_await std::move(request);
}

} // namespace

PinsPanel::PinsPanel(Endpoints endpoints, Services services, QObject* parent)
    : QAbstractListModel(parent)
    , m_endpoints(std::move(endpoints))
    , m_services(std::move(services)) {
    // The row texts are made in data(), so a new language needs only a repaint, not a reload. The
    // check for rows matters because an empty list has no valid first or last index.
    connect(&m_services.localizer, &core::Localizer::localeChanged, this, [this] {
        if (!m_pins.isEmpty())
            emit dataChanged(index(0), index(count() - 1), {TimeTextRole, ExcerptRole});
    });
}

void PinsPanel::setMentionLabels(MentionLabels labels) {
    if (labels == m_mentionLabels)
        return;
    m_mentionLabels = std::move(labels);
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {ExcerptRole});
}

int PinsPanel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> PinsPanel::roleNames() const {
    return {{MessageIdRole, "messageId"},
            {AuthorNameRole, "authorName"},
            {TimeTextRole, "timeText"},
            {ExcerptRole, "excerpt"}};
}

QVariant PinsPanel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const core::Message& message = m_pins.at(index.row());
    switch (role) {
    case MessageIdRole:
        return message.id;
    case AuthorNameRole:
        return authorNameOf(message);
    case TimeTextRole:
        return panelMoment(
            message.pinnedAt
                ? message.pinnedAt
                : (message.createdAt.isEmpty() ? std::nullopt : std::optional(message.createdAt)),
            m_services.localizer);
    case ExcerptRole:
        return messageExcerpt(message, kPinExcerptLimit, m_services.localizer, m_mentionLabels);
    default:
        return {};
    }
}

void PinsPanel::setChannel(const std::optional<QString>& channelId) {
    if (channelId == m_channelId)
        return;
    m_channelId = channelId;
    close();
    // The busy ids belong to the channel left behind. A pin request still running later calls
    // setBusy(id, false), which does nothing when the id is no longer listed.
    if (!m_busy.isEmpty()) {
        m_busy.clear();
        emit busyChanged();
    }
}

void PinsPanel::setCanPin(bool canPin) {
    if (m_canPin == canPin)
        return;
    m_canPin = canPin;
    emit canPinChanged();
}

void PinsPanel::setOpen(bool open) {
    if (m_open == open)
        return;
    m_open = open;
    emit openChanged();
}

void PinsPanel::toggle() {
    if (m_open) {
        close();
        return;
    }
    if (!m_channelId)
        return;
    setOpen(true);
    reload();
}

void PinsPanel::close() {
    // Raised even when the panel is already closed, so a load still waiting cannot refill the rows
    // cleared below.
    ++m_generation;
    setOpen(false);
    m_loading = false;
    m_error.clear();
    if (!m_pins.isEmpty()) {
        beginResetModel();
        m_pins.clear();
        endResetModel();
    }
    emit stateChanged();
}

void PinsPanel::reload() {
    core::fireAndForget(load(), lcChat, "[app] loading the pins");
}

QCoro::Task<> PinsPanel::load() {
    if (!m_open || !m_channelId)
        co_return;
    const QPointer<PinsPanel> self(this);
    // Each load takes a new number. If one load holds 5 and a reload takes 6, the answer to 5 is
    // dropped and m_loading stays set for the newer one.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    emit stateChanged();
    std::optional<QList<core::Message>> pins;
    QString error;
    try {
        QCoro::Task<QList<core::Message>> request = m_endpoints.pins(*m_channelId);
        pins = co_await std::move(request);
    } catch (const core::ApiError& failure) {
        qCInfo(lcChat) << "[app] loading the pins failed:" << failure.code;
        error =
            m_services.localizer.getErrorMessage(failure, QStringLiteral("chat.pinsLoadFailed"));
    } catch (const core::SessionEnded&) {
        co_return;
    }
    // self has to be tested first: m_generation is a member and can't be read once the panel is
    // destroyed.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    m_error = error;
    beginResetModel();
    // After a failure pins is empty, so the old rows give way to an empty list beside the error
    // text.
    m_pins = pins.value_or(QList<core::Message>());
    endResetModel();
    emit stateChanged();
}

void PinsPanel::choose(const QString& messageId) {
    if (!m_channelId)
        return;
    m_services.messages.queueJumpTarget(
        {std::nullopt, *m_channelId, messageId, JumpTarget::Source::Reply});
    close();
}

void PinsPanel::setBusy(const QString& messageId, bool busy) {
    // Returning when nothing changes keeps an id from being listed twice.
    if (busy == m_busy.contains(messageId))
        return;
    if (busy)
        m_busy.append(messageId);
    else
        m_busy.removeAll(messageId);
    emit busyChanged();
}

void PinsPanel::pin(const QString& messageId) {
    core::fireAndForget(quietly(setPinned(messageId, true)), lcChat, "[app] pinning a message");
}

void PinsPanel::unpin(const QString& messageId) {
    core::fireAndForget(quietly(setPinned(messageId, false)), lcChat, "[app] unpinning a message");
}

// messageId is taken by value because the coroutine goes on after the caller's string may be gone.
QCoro::Task<bool> PinsPanel::setPinned(QString messageId, bool pinned) {
    if (!m_channelId || !m_canPin || m_busy.contains(messageId) ||
        !m_services.messages.message(*m_channelId, messageId))
        co_return false;
    const QPointer<PinsPanel> self(this);
    // Everything needed after the wait is taken out of the panel here, since the panel may be
    // destroyed or moved to another channel meanwhile. The stores are held by reference and must
    // outlive the request; now is a member of the panel's own services and is therefore copied.
    const QString channelId = *m_channelId;
    MessageStore& messages = m_services.messages;
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    const std::function<QDateTime()> now = m_services.now;
    const RequestFeedback feedback{toasts, localizer, "changing a pin",
                                   QStringLiteral("chat.pinUpdateFailed")};
    setBusy(messageId, true);
    QCoro::Task<std::optional<std::optional<core::Message>>> request =
        awaitAnswer((pinned ? m_endpoints.pin : m_endpoints.unpin)(channelId, messageId), feedback);
    // The outer optional is empty when the request failed; the inner one is empty when it
    // succeeded without a message.
    const std::optional<std::optional<core::Message>> answer = co_await std::move(request);
    // Released before the answer is looked at, so a failed request frees the pin action too.
    if (self)
        setBusy(messageId, false);
    if (!answer)
        co_return false;
    if (*answer) {
        // Looked up again because the message may have left the store during the wait; then there
        // is nothing to mark, and the pin still counts as done. The stored message is const, so a
        // copy is changed and handed back.
        messages.updateMessage(**answer);
    } else if (const core::Message* loaded = messages.message(channelId, messageId)) {
        core::Message updated = *loaded;
        updated.pinnedAt = pinned ? std::optional(now().toString(Qt::ISODateWithMs)) : std::nullopt;
        messages.updateMessage(std::move(updated));
    }
    toasts.success(localizer.translate(pinned ? QStringLiteral("chat.pinned")
                                              : QStringLiteral("chat.unpinned")));
    if (self && m_open && m_channelId == channelId)
        reload();
    co_return true;
}

} // namespace parlevo::chat
