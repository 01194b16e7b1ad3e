#pragma once

#include <QStringList>

#include <functional>

namespace devservice {

struct MentionTokens {
    QStringList userIds;
    QStringList roleIds;
};

// The `<@id>` and `<@&id>` tokens of a message text, each id once.
MentionTokens parseMentions(const QString& content);

// The text with every token that `labelOf` names (given whether it is a
// role, and the id) written as "@" and that name; tokens it answers empty
// for stay as they are.
QString labelMentions(const QString& content,
                      const std::function<QString(bool isRole, const QString& id)>& labelOf);

} // namespace devservice
