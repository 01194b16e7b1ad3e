#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

namespace parlevo::desktop {
class DesktopBridge;
}

namespace parlevo::core {

class Localizer;
class ToastStore;

// The start-at-login switch of the application settings: read from the
// host when the page opens, changed through it, each outcome told with a
// toast. The switch is usable only inside the desktop application, once the
// read is done and while no change is being saved.
class AutostartSwitch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The start-at-login switch belongs to the application context.")
    Q_PROPERTY(bool available READ isAvailable CONSTANT)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool interactive READ isInteractive NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)

public:
    AutostartSwitch(desktop::DesktopBridge& desktop, Localizer& localizer, ToastStore& toasts,
                    QObject* parent = nullptr);

    bool isAvailable() const;
    bool isEnabled() const { return m_enabled; }
    bool isInteractive() const;
    QString subtitle() const;

    // The page opened: reads the host's state.
    Q_INVOKABLE void load();
    Q_INVOKABLE void setEnabled(bool enabled);

    // The same, for whoever waits on them.
    QCoro::Task<> read();
    QCoro::Task<> change(bool enabled);

signals:
    void stateChanged();
    void textsChanged();

private:
    desktop::DesktopBridge& m_desktop;
    Localizer& m_localizer;
    ToastStore& m_toasts;
    bool m_enabled = false;
    bool m_read = false;
    bool m_reading = false;
    bool m_saving = false;
};

} // namespace parlevo::core
