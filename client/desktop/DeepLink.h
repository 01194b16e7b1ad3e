#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::desktop {

inline const QString kDeepLinkScheme = QStringLiteral("parlevo");

// What a parlevo: link asks for: a sign-in hand-off code from the browser,
// an invite to open, or both (a hand-off that started from an invite page).
struct DeepLinkResult {
    std::optional<QString> handoffCode;
    std::optional<QString> inviteCode;

    bool isEmpty() const { return !handoffCode && !inviteCode; }
    bool operator==(const DeepLinkResult&) const = default;
};

// One link:
//   parlevo://auth?code=C[&invite=I]  -> hand-off code C, invite I
//   parlevo://invite/I                -> invite I
// Codes are trimmed and an empty code counts as none. Anything else,
// including another scheme or an unparsable text, is empty.
DeepLinkResult parseDeepLinkUrl(const QString& url);

// The first link with a non-empty result decides; empty when none has one.
DeepLinkResult parseDeepLink(const QStringList& urls);

} // namespace parlevo::desktop
