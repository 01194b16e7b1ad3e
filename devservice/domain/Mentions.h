#pragma once

#include <QStringList>

namespace devservice {

struct MentionTokens {
    QStringList userIds;
    QStringList roleIds;
};

// The `<@id>` and `<@&id>` tokens of a message text, each id once.
MentionTokens parseMentions(const QString& content);

} // namespace devservice
