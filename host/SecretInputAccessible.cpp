/*
 * Gives screen readers an interface for text inputs that hide what is typed, exposing name,
 * description, state and a focus action but not the content. Qt asks secretInputFactory for an
 * interface; plain inputs are left to the other factories and put under EchoModeWatch. When such
 * an input later turns secret, the watch drops its old interface so that the next query comes back
 * to the factory.
 */
#include "host/SecretInputAccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>

namespace parlevo::host {

namespace {

constexpr int kNormalEchoMode = 0; // TextInput.Normal

bool isTextInput(const QObject* object) {
    return object != nullptr && object->inherits("QQuickTextInput");
}

bool isSecret(const QObject* object) {
    // Every mode but Normal counts as secret, including the one that shows the last character for
    // a moment. An object without the property reads as 0 and so counts as plain.
    return object->property("echoMode").toInt() != kNormalEchoMode;
}

// The object behind the item's Accessible attached properties, if it has any.
QObject* accessibleAttached(const QQuickItem* item) {
    const auto children = item->children();
    for (QObject* child : children) {
        if (child->inherits("QQuickAccessibleAttached")) {
            return child;
        }
    }
    return nullptr;
}

// Built only by secretInputFactory, which has checked that the object is a text input; the cast in
// item() rests on that.
class SecretInputAccessible final : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit SecretInputAccessible(QQuickItem* item)
        : QAccessibleObject(item) {}

    QWindow* window() const override { return item()->window(); }

    // Qt Quick's tree skips items that are not accessible themselves: the
    // parent is the nearest ancestor (or the window) that lists this field.
    QAccessibleInterface* parent() const override {
        QQuickWindow* window = item()->window();
        for (QQuickItem* ancestor = item()->parentItem(); ancestor != nullptr;
             ancestor = ancestor->parentItem()) {
            // The window's content item is represented by the window's own interface, so the query
            // goes to the window at that point. A candidate is accepted only if it lists this
            // field as a child, which keeps the upward and downward views of the tree in
            // agreement.
            QAccessibleInterface* candidate = window != nullptr && ancestor == window->contentItem()
                                                  ? QAccessible::queryAccessibleInterface(window)
                                                  : QAccessible::queryAccessibleInterface(ancestor);
            if (candidate != nullptr && candidate->indexOfChild(this) >= 0) {
                return candidate;
            }
        }
        return nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text type) const override {
        QObject* attached = accessibleAttached(item());
        if (attached == nullptr) {
            return {};
        }
        switch (type) {
        case QAccessible::Name:
            // The attached object hides its name while it carries the
            // password mark; the mark is reported by state() instead.
            if (attached->property("passwordEdit").toBool()) {
                // Although the method is const, this changes the attached object, and it must
                // happen before the name is read on the line below.
                attached->setProperty("passwordEdit", false);
            }
            return attached->property("name").toString();
        case QAccessible::Description:
            return attached->property("description").toString();
        default:
            return {}; // never the secret
        }
    }

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.focused = item()->hasActiveFocus();
        // Set unconditionally, so the field is still announced as a password after text() has
        // cleared the mark on the attached object.
        state.passwordEdit = true;
        state.readOnly = item()->property("readOnly").toBool();
        state.disabled = !item()->isEnabled();
        // A fully transparent item counts as invisible too, as does one without a window or in a
        // hidden window.
        state.invisible = !item()->isVisible() || item()->window() == nullptr ||
                          !item()->window()->isVisible() || qFuzzyIsNull(item()->opacity());
        return state;
    }

    QRect rect() const override {
        if (item()->window() == nullptr) {
            return {};
        }
        // The position is the item's top-left corner in screen coordinates, as assistive tools
        // expect.
        return QRect(item()->mapToGlobal(QPointF(0, 0)).toPoint(), item()->size().toSize());
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is offered. A request for the text or editable-text interface
        // gets null, so the characters cannot be read through those either.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString& action) override {
        if (action == setFocusAction()) {
            // Takes focus through enclosing focus scopes as well, where setting the focus property
            // alone might not make the field active.
            item()->forceActiveFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
};

// A field that turns secret after a screen reader first saw it would keep
// the interface made for plain text: that one is dropped, and the next
// question gets the secret one.
class EchoModeWatch : public QObject {
    Q_OBJECT

public:
    static EchoModeWatch& instance() {
        // One watch serves all inputs and lives until the process ends.
        static EchoModeWatch watch;
        return watch;
    }

    void watch(QObject* input) {
        const QMetaObject* type = input->metaObject();
        const QMetaProperty echoMode = type->property(type->indexOfProperty("echoMode"));
        const QMetaMethod changed = metaObject()->method(metaObject()->indexOfSlot("changed()"));
        if (echoMode.hasNotifySignal()) {
            // The factory may be asked about the same plain input many times; the unique
            // connection keeps one change from calling the slot repeatedly.
            connect(input, echoMode.notifySignal(), this, changed, Qt::UniqueConnection);
        }
    }

private slots:
    void changed() {
        // The input is known only as the sender, so the slot works solely when reached through the
        // signal. A change to plain text returns below and leaves the present interface in place.
        QObject* input = sender();
        if (input == nullptr || !isSecret(input)) {
            return;
        }
        // This query creates an interface if there was none. The input is already secret then, so
        // the factory supplies the right kind and the cast below keeps it.
        QAccessibleInterface* current = QAccessible::queryAccessibleInterface(input);
        if (current != nullptr && dynamic_cast<SecretInputAccessible*>(current) == nullptr) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
        }
    }
};

QAccessibleInterface* secretInputFactory(const QString&, QObject* object) {
    // Null means "not mine", and Qt goes on to the next factory.
    if (!isTextInput(object)) {
        return nullptr;
    }
    if (!isSecret(object)) {
        // The mode may change later without another query, so the plain input is watched from its
        // first one.
        EchoModeWatch::instance().watch(object);
        return nullptr;
    }
    return new SecretInputAccessible(static_cast<QQuickItem*>(object));
}

} // namespace

void installSecretInputAccessibility() {
    // Installed again, it moves to the end of the list and is asked first.
    QAccessible::removeFactory(secretInputFactory);
    QAccessible::installFactory(secretInputFactory);
}

} // namespace parlevo::host

#include "SecretInputAccessible.moc"
