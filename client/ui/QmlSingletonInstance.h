#pragma once

#include <QJSEngine>
#include <QPointer>

class QQmlEngine;

namespace parlevo::ui {

// The object that QML sees as a C++ singleton that already exists when the
// first view loads (declared with QML_SINGLETON so that tooling knows its
// type). The owner sets it; each engine gets that object and never owns it.
template <typename T>
class QmlSingletonInstance {
public:
    static void set(T* instance) { s_instance = instance; }
    static T* create(QQmlEngine*, QJSEngine*) {
        T* instance = s_instance.data();
        if (instance != nullptr)
            QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

private:
    static inline QPointer<T> s_instance;
};

} // namespace parlevo::ui
