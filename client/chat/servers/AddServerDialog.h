#pragma once

#include "client/chat/ChatRecords.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <functional>
#include <optional>

namespace parlevo::core {
class ApiCatalogue;
class Localizer;
} // namespace parlevo::core

namespace parlevo::chat {

class ServerStore;

// The code in what the user typed or pasted: trimmed; when it holds
// "invite/" (in any case), the characters after it up to the next "/", "?"
// or "#"; else the trimmed text.
QString normalizeInviteCode(const QString& text);

// The dialog of the rail's "+": create a server by name, or join one by an
// invite code or link. Each tab keeps its own text and its own inline error;
// a success adds the server, opens it and closes the dialog.
class AddServerDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The add-server dialog belongs to the workspace.")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(Tab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(int nameLimit READ nameLimit CONSTANT)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY stateChanged)
    Q_PROPERTY(bool canJoin READ canJoin NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)

public:
    enum class Tab { Create, Join };
    Q_ENUM(Tab)
    static constexpr int kNameLimit = 100;

    struct Services {
        core::ApiCatalogue& api;
        core::Localizer& localizer;
        ServerStore& servers;
        // Opens a server just made or joined (listed already).
        std::function<QCoro::Task<>(QString serverId)> openServer;
    };

    explicit AddServerDialog(Services services, QObject* parent = nullptr);

    bool isOpen() const { return m_open; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    QString name() const { return m_name; }
    // Cut at the limit.
    void setName(const QString& name);
    QString code() const { return m_code; }
    void setCode(const QString& code);
    int nameLimit() const { return kNameLimit; }
    bool canCreate() const;
    bool canJoin() const;
    bool isBusy() const { return m_busy; }
    // The open tab's failure, empty when none.
    QString error() const { return m_tab == Tab::Create ? m_createError : m_joinError; }

    Q_INVOKABLE void show(Tab tab = Tab::Create);
    // Nothing closes it while a request runs.
    Q_INVOKABLE void close();
    Q_INVOKABLE void submit();

    // The two actions, for whoever waits on them: true on success.
    QCoro::Task<bool> create();
    QCoro::Task<bool> join();

signals:
    void openChanged();
    void tabChanged();
    void nameChanged();
    void codeChanged();
    void stateChanged();

private:
    void setBusy(bool busy);
    // Waits for the server a create or a join answers with; its failure goes
    // to that tab's error.
    QCoro::Task<bool> arrive(QCoro::Task<Server> request, QString fallbackKey,
                             QString AddServerDialog::*error);
    void finish(const Server& server);

    Services m_services;
    bool m_open = false;
    Tab m_tab = Tab::Create;
    QString m_name;
    QString m_code;
    QString m_createError;
    QString m_joinError;
    bool m_busy = false;
};

} // namespace parlevo::chat
