/*
 * Cuts one symbol out of an SVG sheet by pattern matching and wraps it as a document of its own,
 * with the colour written in. The overload without a sheet supplies the embedded one and delegates
 * to the other.
 */
#include "client/ui/IconSymbols.h"

#include "assets/AssetTable.h"

#include <QRegularExpression>

namespace parlevo::ui {

std::optional<QByteArray> iconDocument(const QByteArray& sheet, QStringView name,
                                       const QColor& color) {
    // Icon names are our own; anything else never reaches the pattern.
    static const QRegularExpression validName(QStringLiteral("^[a-z0-9-]+$"));
    if (!validName.match(name).hasMatch())
        return std::nullopt;
    const QRegularExpression symbol(
        QStringLiteral("<symbol id=\"%1\" viewBox=\"([0-9. ]+)\">(.*?)</symbol>")
            .arg(name.toString()),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = symbol.match(QString::fromUtf8(sheet));
    if (!match.hasMatch())
        return std::nullopt;
    QString body = match.captured(2);
    body.replace(QStringLiteral("currentColor"), color.name(QColor::HexRgb));
    // HexRgb drops the alpha, so a translucent colour carries it as opacity on the root element
    // instead.
    const QString opacity =
        color.alphaF() < 1.0 ? QStringLiteral(" opacity=\"%1\"").arg(color.alphaF()) : QString();
    // The three-argument arg() fills all places in one pass, so a "%1" inside the body would stay
    // untouched.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%1\"%2>%3</svg>")
        .arg(match.captured(1), opacity, body)
        .toUtf8();
}

std::optional<QByteArray> iconDocument(QStringView name, const QColor& color) {
    // Read once; a failed read is kept as an empty sheet.
    static const QByteArray sheet = assets::AssetTable::read(u"/icons.svg").value_or(QByteArray());
    return iconDocument(sheet, name, color);
}

} // namespace parlevo::ui
