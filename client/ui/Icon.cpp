/*
 * Paints one named SVG symbol inside a Qt Quick item. The setters store a value, notify and
 * schedule a repaint only when it really changes; paint() then builds the coloured document afresh
 * from the current name and colour.
 */
#include "client/ui/Icon.h"

#include "client/ui/IconSymbols.h"

#include <QPainter>
#include <QSvgRenderer>

namespace parlevo::ui {

Icon::Icon(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(16, 16);
}

void Icon::setName(const QString& name) {
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    update();
}

void Icon::setColor(const QColor& color) {
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

bool Icon::isValid() const {
    return iconDocument(m_name, m_color).has_value();
}

void Icon::paint(QPainter* painter) {
    const std::optional<QByteArray> document = iconDocument(m_name, m_color);
    // An unknown name leaves the item blank.
    if (!document)
        return;
    QSvgRenderer renderer(*document);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    renderer.render(painter, boundingRect());
}

} // namespace parlevo::ui
