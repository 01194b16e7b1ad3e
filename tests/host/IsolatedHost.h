#pragma once

#include "host/HostApplication.h"
#include "host/platform/linux/SingleInstance.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace parlevo::test {

// Where an isolated host keeps its session.
inline QString isolatedCredentialsFile(const QTemporaryDir& folder) {
    return folder.filePath(QStringLiteral("credentials/session.json"));
}

// Runs the whole host in a test: the window may close without ending the
// test, the client keeps its settings and session apart from the user's
// (the session in a file of `folder`, never in the machine's keychain), and
// a running Parlevo of the same user never takes the test's launches.
inline void isolateHost(const QTemporaryDir& folder) {
    QApplication::setQuitOnLastWindowClosed(false);
    QStandardPaths::setTestModeEnabled(true);
    qputenv(host::kInstanceNameVariable, folder.filePath(QStringLiteral("instance")).toUtf8());
    qputenv(host::kCredentialsFileVariable, isolatedCredentialsFile(folder).toUtf8());
}

} // namespace parlevo::test
