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

// How a channel is named in lists and headers: "# " before a text channel.
QString channelLabel(const QString& name, bool isVoice);

} // namespace parlevo::ui
