#include "client/app/settings/AutostartSwitch.h"

#include "client/core/ToastStore.h"
#include "client/core/i18n/Localizer.h"
#include "client/desktop/DesktopBridge.h"

#include <QPointer>

namespace parlevo::core {

namespace {
const QString kFailedKey = QStringLiteral("settings.toast.autostartFailed");
}

AutostartSwitch::AutostartSwitch(desktop::DesktopBridge& desktop, Localizer& localizer,
                                 ToastStore& toasts, QObject* parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_localizer(localizer)
    , m_toasts(toasts) {
    connect(&localizer, &Localizer::localeChanged, this, &AutostartSwitch::textsChanged);
}

bool AutostartSwitch::isAvailable() const {
    return m_desktop.isDesktopRuntime();
}

bool AutostartSwitch::isInteractive() const {
    return isAvailable() && m_read && !m_reading && !m_saving;
}

QString AutostartSwitch::subtitle() const {
    return m_localizer.translate(isAvailable()
                                     ? QStringLiteral("settings.app.autostartSubtitle")
                                     : QStringLiteral("settings.app.autostartUnavailable"));
}

void AutostartSwitch::load() {
    read();
}

void AutostartSwitch::setEnabled(bool enabled) {
    change(enabled);
}

QCoro::Task<> AutostartSwitch::read() {
    if (!isAvailable() || m_reading)
        co_return;
    const QPointer<AutostartSwitch> self(this);
    m_reading = true;
    emit stateChanged();
    std::optional<bool> enabled;
    try {
        enabled = co_await m_desktop.isAutostartEnabled();
    } catch (const std::exception&) {
        if (self)
            m_toasts.error(m_localizer.translate(kFailedKey));
    }
    if (!self)
        co_return;
    m_reading = false;
    // A failed read still ends the wait: the switch shows what it knew.
    m_read = true;
    if (enabled)
        m_enabled = *enabled;
    emit stateChanged();
}

QCoro::Task<> AutostartSwitch::change(bool enabled) {
    if (!isInteractive() || enabled == m_enabled)
        co_return;
    const QPointer<AutostartSwitch> self(this);
    m_saving = true;
    emit stateChanged();
    std::exception_ptr failure;
    try {
        co_await m_desktop.setAutostartEnabled(enabled);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_saving = false;
    if (failure) {
        m_toasts.error(m_localizer.getErrorMessage(failure, kFailedKey));
    } else {
        m_enabled = enabled;
        m_toasts.success(
            m_localizer.translate(enabled ? QStringLiteral("settings.toast.autostartEnabled")
                                          : QStringLiteral("settings.toast.autostartDisabled")));
    }
    emit stateChanged();
}

} // namespace parlevo::core
