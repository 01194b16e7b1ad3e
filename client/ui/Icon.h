#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::ui {

// A symbol of the embedded icon sheet, drawn in one colour at any size:
// the same drawing on every machine, whatever fonts it has.
class Icon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // False when the sheet has no symbol of that name.
    Q_PROPERTY(bool valid READ isValid NOTIFY nameChanged)

public:
    explicit Icon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isValid() const;

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color = Qt::white;
};

} // namespace parlevo::ui
