/*
 * Names a reaction in one of two ways and writes that choice as a JSON body or as a query
 * parameter, under the same key either way.
 */
#pragma once

#include "client/core/api/ApiRequest.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace parlevo::core {

// A reaction is named either by a custom emoji id or by a unicode emoji.
struct ReactionKey {
    std::optional<QString> customEmojiId;
    std::optional<QString> unicodeEmoji;

    // The factories fill exactly one field, which is the state both writers expect.
    static ReactionKey custom(QString id) { return {std::move(id), std::nullopt}; }
    static ReactionKey unicode(QString emoji) { return {std::nullopt, std::move(emoji)}; }

    QJsonObject toJson() const {
        // The custom id wins if both fields are set; with neither, the body carries unicodeEmoji
        // as an empty string.
        if (customEmojiId)
            return {{QStringLiteral("customEmojiId"), *customEmojiId}};
        return {{QStringLiteral("unicodeEmoji"), unicodeEmoji.value_or(QString())}};
    }
    void addToQuery(ApiRequest& request) const {
        if (customEmojiId)
            request.withQuery(QStringLiteral("customEmojiId"), customEmojiId);
        else
            request.withQuery(QStringLiteral("unicodeEmoji"), unicodeEmoji);
    }
};

} // namespace parlevo::core
