#include "client/app/login/LoginFieldRules.h"

#include <QRegularExpression>

namespace parlevo::core {
namespace {

// Separators only between letters or digits, never two in a row, so a name
// neither starts nor ends with one.
const QRegularExpression& usernameExpression() {
    static const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]+([._-]?[a-z0-9]+)*")));
    return expression;
}

// The rule browsers apply to e-mail inputs, with at least one dot in the
// domain: the service refuses a bare host name, so the field does too.
const QRegularExpression& emailExpression() {
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+"
                       "@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
                       "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)+")));
    return expression;
}

constexpr qsizetype kEmailMaxLength = 254;

} // namespace

QString normalizedUsername(const QString& typed) {
    return typed.toLower();
}

FieldIssue usernameIssue(const QString& username) {
    if (username.isEmpty())
        return FieldIssue::Missing;
    if (username.size() < kUsernameMinLength)
        return FieldIssue::TooShort;
    if (username.size() > kUsernameMaxLength)
        return FieldIssue::TooLong;
    if (!usernameExpression().match(username).hasMatch())
        return FieldIssue::Malformed;
    return FieldIssue::None;
}

FieldIssue displayNameIssue(const QString& displayName) {
    return displayName.size() > kDisplayNameMaxLength ? FieldIssue::TooLong : FieldIssue::None;
}

FieldIssue emailIssue(const QString& email) {
    // Surrounding blanks are a slip of the paste, and the service drops them.
    const QString address = email.trimmed();
    if (address.isEmpty())
        return FieldIssue::Missing;
    if (address.size() > kEmailMaxLength || !emailExpression().match(address).hasMatch())
        return FieldIssue::Malformed;
    return FieldIssue::None;
}

FieldIssue identifierIssue(const QString& identifier) {
    return identifier.trimmed().isEmpty() ? FieldIssue::Missing : FieldIssue::None;
}

FieldIssue passwordIssue(const QString& password) {
    if (password.isEmpty())
        return FieldIssue::Missing;
    if (password.size() < kPasswordMinLength)
        return FieldIssue::TooShort;
    return FieldIssue::None;
}

} // namespace parlevo::core
