#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace parlevo::host {

// Which host-facility operations the client may call besides the commands.
// Operations are named "<facility>:<operation>", e.g. "window:start-dragging".
class PermissionSet {
public:
    // The grant of the main window's client.
    static PermissionSet mainWindow();

    bool allows(const QString& operation) const;

    // Every operation of a facility ("notification") or one operation.
    void grantFacility(const QString& facility) { m_facilities.insert(facility); }
    void grant(const QString& operation) { m_operations.insert(operation); }

private:
    QSet<QString> m_facilities;
    QSet<QString> m_operations;
};

} // namespace parlevo::host
