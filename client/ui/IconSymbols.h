#pragma once

#include <QByteArray>
#include <QColor>
#include <QStringView>

#include <optional>

namespace parlevo::ui {

// One symbol of the icon sheet (`<symbol id="…" viewBox="…">…</symbol>`) as
// a standalone SVG document in the given colour, which takes the place of
// every `currentColor`. Nothing when the sheet has no such symbol.
std::optional<QByteArray> iconDocument(const QByteArray& sheet, QStringView name,
                                       const QColor& color);

// The same from the sheet embedded in the executable.
std::optional<QByteArray> iconDocument(QStringView name, const QColor& color);

} // namespace parlevo::ui
