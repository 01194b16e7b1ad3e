#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace parlevo::core {
class AppContext;
}

namespace parlevo::chat {

class Workspace;

// Opens invite links for the signed-in user. A code that was opened (or
// found already joined) is not opened again in this run; a failed one may
// be tried again.
class InviteOpener : public QObject {
    Q_OBJECT

public:
    using CurrentWorkspace = std::function<Workspace*()>;

    InviteOpener(core::AppContext& context, CurrentWorkspace workspace, QObject* parent = nullptr);

    // Returns when the attempt has ended; a code already in progress or
    // opened returns at once.
    QCoro::Task<> openInvite(QString inviteCode);

    bool isInProgress(const QString& inviteCode) const { return m_inProgress.contains(inviteCode); }

private:
    core::AppContext& m_context;
    CurrentWorkspace m_workspace;
    QSet<QString> m_inProgress;
};

} // namespace parlevo::chat
