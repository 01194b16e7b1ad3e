#pragma once

#include <QLocale>
#include <QString>

namespace parlevo::ui {

// Texts the screens derive from data, kept out of QML so that they are the
// same everywhere and tested.

// A count on a badge: empty for none, capped at "99+".
QString badgeText(int count);

// The initial shown in place of a picture: the name's first character as a
// reader sees it (a whole emoji or an accented letter, not half of one),
// upper-cased by the interface language's rules (Turkish "i" becomes "İ").
// Leading spaces are skipped; empty for a blank name.
QString initialOf(const QString& name, const QLocale& language);

// At most `limit` UTF-16 units of the text, never ending in half a
// surrogate pair (one unit fewer then).
QString leftWhole(const QString& text, qsizetype limit);

// How a channel is named in lists and headers: "# " before a text channel.
QString channelLabel(const QString& name, bool isVoice);

} // namespace parlevo::ui
