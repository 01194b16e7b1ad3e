/*
 * Starts the configured program with the URL as sole argument and reports whether it started.
 */
#include "host/platform/linux/ProcessUrlOpener.h"

#include <QProcess>

namespace parlevo::host {

ProcessUrlOpener::ProcessUrlOpener(QString program)
    : m_program(std::move(program)) {}

bool ProcessUrlOpener::openDetached(const QString& url) {
    return QProcess::startDetached(m_program, {url});
}

} // namespace parlevo::host
