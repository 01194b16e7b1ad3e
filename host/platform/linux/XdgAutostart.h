#pragma once

#include "host/platform/Autostart.h"

#include <QString>
#include <QStringList>

namespace parlevo::host {

// One argument of a desktop entry's Exec key, quoted where the desktop-entry
// rules need it and escaped as the key's string value.
QString desktopEntryExecArgument(const QString& argument);

// A desktop entry in the user's XDG autostart folder, which the desktop
// runs at login. Enabled means our entry exists; disabling removes it.
class XdgAutostart : public Autostart {
public:
    // $XDG_CONFIG_HOME/autostart (~/.config/autostart by default), named
    // after the application's desktop file name.
    static QString defaultEntryPath();

    // `command`: the absolute executable path, then its arguments.
    XdgAutostart(QString entryPath, QString name, QStringList command);

    const QString& entryPath() const { return m_entryPath; }
    // The whole entry as it is written.
    QByteArray entry() const;

    bool isEnabled() const override;
    std::optional<QString> setEnabled(bool enabled) override;

private:
    QString m_entryPath;
    QString m_name;
    QStringList m_command;
};

} // namespace parlevo::host
