#pragma once

#include <QString>

namespace parlevo::core {

// What keeps a sign-in or registration field from being sent. The service
// checks the same again; checking here first spares a round trip and lets
// the form point at the field instead of showing one error for the whole.
enum class FieldIssue { None, Missing, TooShort, TooLong, Malformed };

inline constexpr qsizetype kUsernameMinLength = 3;
inline constexpr qsizetype kUsernameMaxLength = 32;
inline constexpr qsizetype kDisplayNameMaxLength = 64;
inline constexpr qsizetype kPasswordMinLength = 8;

// Usernames are stored lower-case, so the field shows them that way from the
// first keystroke rather than surprising the user after registration.
QString normalizedUsername(const QString& typed);

FieldIssue usernameIssue(const QString& username);
// Optional; the limit counts what was typed, as the field's own limit does.
FieldIssue displayNameIssue(const QString& displayName);
FieldIssue emailIssue(const QString& email);
// Sign-in takes a username or an e-mail address, so only presence counts.
FieldIssue identifierIssue(const QString& identifier);
// The same minimum at sign-in: a shorter password can never be right, so it
// is refused without asking the service.
FieldIssue passwordIssue(const QString& password);

} // namespace parlevo::core
