#include "devservice/domain/Mentions.h"

#include <QRegularExpression>

namespace devservice {

MentionTokens parseMentions(const QString& content) {
    static const QRegularExpression token(QStringLiteral("<@(&?)([0-9A-Fa-f-]{36})>"));
    MentionTokens out;
    auto it = token.globalMatch(content);
    while (it.hasNext()) {
        const auto match = it.next();
        auto& list = match.captured(1).isEmpty() ? out.userIds : out.roleIds;
        const QString id = match.captured(2).toLower();
        if (!list.contains(id))
            list.append(id);
    }
    return out;
}

} // namespace devservice
