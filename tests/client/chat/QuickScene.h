#pragma once

#include <QByteArray>
#include <QPoint>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QTest>
#include <QVariantMap>

#include <algorithm>
#include <memory>

namespace parlevo::test {

// A QML scene in a window of its own, to drive a view with the mouse and the
// keyboard. One per test program: the I18n singleton keeps the first engine
// object it was given.
class QuickScene {
public:
    // Shows `source` created with `properties`; the error text when it
    // could not be created, else an empty text.
    QString load(const QByteArray& source, const QVariantMap& properties, QSize size) {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        QQmlComponent component(m_engine.get());
        component.setData(source, QUrl(QStringLiteral("qrc:/scene.qml")));
        // Creating from a component that failed would crash.
        if (component.isError())
            return component.errorString();
        auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
        if (root == nullptr)
            return component.errorString();
        root->setParent(m_window.get());
        root->setParentItem(m_window->contentItem());
        m_window->show();
        m_window->requestActivate();
        return QTest::qWaitForWindowActive(m_window.get()) ? QString()
                                                           : QStringLiteral("window not active");
    }

    void reset() {
        m_window.reset();
        m_engine.reset();
    }

    QQuickWindow* window() const { return m_window.get(); }
    QQuickItem* root() const { return m_window->contentItem()->childItems().first(); }

    static QQuickItem* find(QQuickItem* from, const QString& name) {
        if (from->objectName() == name)
            return from;
        const auto children = from->childItems();
        for (QQuickItem* child : children) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem* find(const QString& name) const { return find(m_window->contentItem(), name); }

    // A shown control with this text, such as a menu entry.
    static QQuickItem* findText(QQuickItem* from, const QString& text) {
        if (from->isVisible() && from->property("text").toString() == text &&
            from->inherits("QQuickAbstractButton"))
            return from;
        const auto children = from->childItems();
        for (QQuickItem* child : children) {
            if (QQuickItem* found = findText(child, text))
                return found;
        }
        return nullptr;
    }

    // The item once it is laid out and shown (rows arrive with the model).
    QQuickItem* item(const QString& name) {
        QQuickItem* found = nullptr;
        const bool laidOut = QTest::qWaitFor([&] {
            m_window->grabWindow();
            found = find(name);
            return found != nullptr && found->isVisible();
        });
        return laidOut ? found : nullptr;
    }
    bool shown(const QString& name) const {
        QQuickItem* found = find(name);
        return found != nullptr && found->isVisible();
    }

    // A point on a row's own line (a voice row lists its people below it)
    // or in the middle of a thin item; outside the window when the item
    // never showed, which the checks after it then report.
    static QPoint pointOn(QQuickItem* target) {
        if (target == nullptr)
            return {-1, -1};
        const qreal y = std::min(target->height() / 2, 12.0);
        return target->mapToScene(QPointF(target->width() / 2, y)).toPoint();
    }

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace parlevo::test
