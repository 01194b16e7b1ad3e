/*
 * Finds mention tokens in message text, either to collect their ids or to replace them with
 * readable names. Both functions share one pattern and lower-case the id, so two spellings of the
 * same id count as one.
 */
#include "devservice/domain/Mentions.h"

#include <QRegularExpression>

namespace devservice {

namespace {

const QRegularExpression& mentionToken() {
    static const QRegularExpression token(QStringLiteral("<@(&?)([0-9A-Fa-f-]{36})>"));
    return token;
}

} // namespace

MentionTokens parseMentions(const QString& content) {
    const auto& token = mentionToken();
    MentionTokens out;
    auto it = token.globalMatch(content);
    while (it.hasNext()) {
        const auto match = it.next();
        // The optional "&" is the first capture; when it is empty the token names a user.
        auto& list = match.captured(1).isEmpty() ? out.userIds : out.roleIds;
        const QString id = match.captured(2).toLower();
        if (!list.contains(id))
            list.append(id);
    }
    return out;
}

QString labelMentions(const QString& content,
                      const std::function<QString(bool isRole, const QString& id)>& labelOf) {
    QString out;
    qsizetype from = 0;
    auto it = mentionToken().globalMatch(content);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString label = labelOf(!match.captured(1).isEmpty(), match.captured(2).toLower());
        // Leaving `from` where it is keeps this token's text for the next copy: with only the
        // second of "<@A> <@B>" named Bob, the result is "<@A> @Bob".
        if (label.isEmpty())
            continue;
        out += QStringView(content).mid(from, match.capturedStart() - from);
        out += QLatin1Char('@') + label;
        from = match.capturedEnd();
    }
    out += QStringView(content).mid(from);
    return out;
}

} // namespace devservice
