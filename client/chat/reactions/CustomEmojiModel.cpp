/*
 * Lists the custom emoji of one source for the picker and loads them on demand. setSource empties
 * the list and load fetches it, once per source unless the request fails. The loaded and loading
 * flags stop repeated requests, and the generation number ties an answer to the source it was
 * asked for. The flags are set before replace, so its stateChanged reports flags and list
 * together.
 */
#include "client/chat/reactions/CustomEmojiModel.h"

#include "client/chat/ChatLogging.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"

#include <QPointer>

namespace parlevo::chat {

CustomEmojiModel::CustomEmojiModel(ReactionEndpoints::Emoji load, QObject* parent)
    : QAbstractListModel(parent)
    , m_load(std::move(load)) {}

int CustomEmojiModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> CustomEmojiModel::roleNames() const {
    return {{IdRole, "emojiId"},
            {NameRole, "name"},
            {ImageUrlRole, "imageUrl"},
            {TitleRole, "title"},
            {SourceServerNameRole, "sourceServerName"}};
}

QVariant CustomEmojiModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const core::ServerEmoji& emoji = m_emoji.at(index.row());
    // Only an external emoji names its server; a missing or blank name counts as none. "wave" from
    // "Studio" is titled "wave • Studio".
    const QString server =
        emoji.isExternal ? emoji.sourceServerName.value_or(QString()).trimmed() : QString();
    switch (role) {
    case IdRole:
        return emoji.id;
    case NameRole:
        return emoji.name;
    case ImageUrlRole:
        return emoji.imageUrl;
    case TitleRole:
        return server.isEmpty() ? emoji.name : emoji.name + QStringLiteral(" • ") + server;
    case SourceServerNameRole:
        return server;
    default:
        return {};
    }
}

void CustomEmojiModel::setSource(const std::optional<QString>& source) {
    if (source == m_source)
        return;
    m_source = source;
    ++m_generation;
    m_loaded = false;
    // Cleared although a request may still be running, so the new source can load at once. The new
    // generation keeps the old answer out.
    m_loading = false;
    replace({});
}

void CustomEmojiModel::replace(QList<core::ServerEmoji> emoji) {
    // An empty list replaced by an empty one needs no model reset, but stateChanged is still sent
    // because the loading flag may have changed.
    if (!m_emoji.isEmpty() || !emoji.isEmpty()) {
        beginResetModel();
        m_emoji = std::move(emoji);
        endResetModel();
    }
    emit stateChanged();
}

void CustomEmojiModel::load() {
    core::fireAndForget(loadOnce(), lcChat, "[app] loading the picker's custom emoji");
}

QCoro::Task<> CustomEmojiModel::loadOnce() {
    if (!m_source || m_loaded || m_loading)
        co_return;
    // The model can be destroyed while the request is awaited, so this pointer is tested before
    // any member is touched again.
    const QPointer<CustomEmojiModel> self(this);
    const quint64 generation = m_generation;
    m_loading = true;
    emit stateChanged();
    std::optional<QList<core::ServerEmoji>> emoji;
    try {
        QCoro::Task<QList<core::ServerEmoji>> request = m_load(*m_source);
        emoji = co_await std::move(request);
    } catch (const core::ApiError& error) {
        qCInfo(lcChat) << "[app] the picker's custom emoji did not load:" << error.code;
    } catch (const core::SessionEnded&) {
    }
    // If the source changed from generation 3 to 4 meanwhile, the answer is dropped without
    // touching m_loading, which may by now belong to a newer request.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    // An empty answer counts as loaded and is not asked for again; a failed request leaves this
    // false, so the next load retries.
    m_loaded = emoji.has_value();
    replace(emoji.value_or(QList<core::ServerEmoji>()));
}

std::optional<core::CustomEmoji> CustomEmojiModel::emoji(const QString& id) const {
    for (const core::ServerEmoji& emoji : m_emoji) {
        if (emoji.id == id)
            return core::CustomEmoji{emoji.id, emoji.name, emoji.imageUrl};
    }
    return std::nullopt;
}

} // namespace parlevo::chat
