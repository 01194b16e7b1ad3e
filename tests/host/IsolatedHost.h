#pragma once

#include "host/platform/linux/SingleInstance.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace parlevo::test {

// Runs the whole host in a test: the window may close without ending the
// test, the client keeps its settings and session apart from the user's,
// and a running Parlevo of the same user never takes the test's launches.
inline void isolateHost(const QTemporaryDir& folder) {
    QApplication::setQuitOnLastWindowClosed(false);
    QStandardPaths::setTestModeEnabled(true);
    qputenv(host::kInstanceNameVariable, folder.filePath(QStringLiteral("instance")).toUtf8());
}

} // namespace parlevo::test
