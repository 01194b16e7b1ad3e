#pragma once

#include "client/app/shell/StartupParameters.h"
#include "client/ui/QmlSingletonInstance.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

namespace parlevo::core {

class AppContext;
class AutostartSwitch;
class ConnectionBanner;
class LoginForm;

// Decides what the window shows (start-up, sign-in or the workspace), takes
// the start-up parameters and deep links, and holds invites until someone is
// signed in. The workspace itself is built by a factory so that this layer
// knows nothing of the chat features.
class ApplicationRoot : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppRoot)
    QML_SINGLETON
    Q_PROPERTY(QString stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY stageChanged)
    Q_PROPERTY(QObject* loginForm READ loginForm NOTIFY loginFormChanged)
    Q_PROPERTY(QObject* workspace READ workspace NOTIFY workspaceChanged)
    Q_PROPERTY(QObject* banner READ banner CONSTANT)
    Q_PROPERTY(QObject* toasts READ toasts CONSTANT)
    Q_PROPERTY(QObject* externalLinks READ externalLinks CONSTANT)
    Q_PROPERTY(QObject* autostart READ autostart CONSTANT)
    Q_PROPERTY(QString workspaceView READ workspaceView CONSTANT)

public:
    // Builds a fresh workspace for a sign-in; the root destroys it at
    // sign-out, which tears its work down.
    using WorkspaceFactory = std::function<std::unique_ptr<QObject>()>;
    // Opens an invite for the signed-in user.
    using InviteOpener = std::function<void(const QString& inviteCode)>;

    ApplicationRoot(AppContext& context, StartupParameters parameters, QObject* parent = nullptr);
    ~ApplicationRoot() override;

    // The QML file that shows a workspace, and how to build one.
    void setWorkspace(QString viewUrl, WorkspaceFactory factory);
    void setInviteOpener(InviteOpener opener);

    // Makes this instance the `AppRoot` singleton of Parlevo.App.
    void registerForQml();
    static ApplicationRoot* create(QQmlEngine* engine, QJSEngine* scriptEngine) {
        return ui::QmlSingletonInstance<ApplicationRoot>::create(engine, scriptEngine);
    }

    // Session restore, start-up parameters and deep links, in that order;
    // deep links are listened to from the start and held until their turn.
    // Always runs to its end.
    QCoro::Task<> start();

    // "starting" until the stored session is read, then "login" or "main".
    QString stage() const;
    bool isSignedIn() const;
    QObject* loginForm() const;
    QObject* workspace() const { return m_workspace.get(); }
    QObject* banner() const;
    QObject* toasts() const;
    QObject* externalLinks() const;
    // The start-at-login switch of the application settings.
    QObject* autostart() const;
    QString workspaceView() const { return m_workspaceView; }

    std::optional<QString> pendingInviteCode() const { return m_pendingInvite; }

    // An invite from a link: opened now when signed in, else kept for the
    // next sign-in (a later one replaces it).
    void deliverInvite(const QString& inviteCode);
    // A list of parlevo: links from the host; kept until start-up has taken
    // up its own parameters and the launch links.
    void deliverDeepLinks(const QStringList& urls);

signals:
    void stageChanged();
    void loginFormChanged();
    void workspaceChanged();

private:
    void applySession();
    void openPendingInvite();

    AppContext& m_context;
    StartupParameters m_parameters;
    std::unique_ptr<ConnectionBanner> m_banner;
    std::unique_ptr<AutostartSwitch> m_autostart;
    std::unique_ptr<LoginForm> m_loginForm;
    std::unique_ptr<QObject> m_workspace;
    QString m_workspaceView;
    WorkspaceFactory m_workspaceFactory;
    InviteOpener m_openInvite;
    std::optional<QString> m_pendingInvite;
    bool m_restored = false;
    bool m_linksReady = false;
    QList<QStringList> m_queuedLinks;
};

} // namespace parlevo::core
