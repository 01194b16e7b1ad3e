#pragma once

#include "host/platform/UrlOpener.h"

#include <QString>

namespace parlevo::host {

// Runs `program URL` detached, without a shell: the URL is one argument and
// can never be read as options or commands.
class ProcessUrlOpener : public UrlOpener {
public:
    explicit ProcessUrlOpener(QString program = QStringLiteral("xdg-open"));
    bool openDetached(const QString& url) override;

private:
    QString m_program;
};

} // namespace parlevo::host
