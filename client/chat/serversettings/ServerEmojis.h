#pragma once

#include "client/chat/serversettings/EmojiCatalogueModel.h"
#include "client/chat/serversettings/SettingsRules.h"
#include "client/core/records/ServerRecords.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <optional>

Q_MOC_INCLUDE("client/chat/serversettings/EmojiCatalogueModel.h")

namespace parlevo::core {
class Localizer;
class ServerApi;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::desktop {
class DesktopBridge;
} // namespace parlevo::desktop

namespace parlevo::chat {

class ServerStore;
class ServerStructureLoader;

// The Emojis tab: the server's catalogue (its own emojis, editable, and
// those of other servers, read-only), adding one from a picture and a name,
// renaming and deleting. Each change reloads the catalogue and the server.
class ServerEmojis : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The emojis tab belongs to the server settings.")
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY accessChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(bool creating READ isCreating NOTIFY stateChanged)
    Q_PROPERTY(QString createButtonText READ createButtonText NOTIFY stateChanged)
    Q_PROPERTY(QString draftName READ draftName NOTIFY formChanged)
    // The chosen file's name; empty without one.
    Q_PROPERTY(QString fileName READ fileName NOTIFY formChanged)
    Q_PROPERTY(QString fileText READ fileText NOTIFY formChanged)
    Q_PROPERTY(QString fileButtonText READ fileButtonText NOTIFY formChanged)
    Q_PROPERTY(parlevo::chat::EmojiCatalogueModel* local READ local CONSTANT)
    Q_PROPERTY(parlevo::chat::EmojiCatalogueModel* external READ external CONSTANT)
    Q_PROPERTY(int nameLimit READ nameLimit CONSTANT)
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)

public:
    struct Services {
        core::ServerApi& api;
        core::SessionStore& session;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ServerStore& servers;
        ServerStructureLoader& structure;
        // None outside the desktop host.
        desktop::DesktopBridge* desktop = nullptr;
    };

    explicit ServerEmojis(Services services, QObject* parent = nullptr);

    QString serverId() const { return m_serverId; }
    // Another server drops the catalogue and the form.
    void setServerId(const QString& serverId);

    bool canEdit() const;
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_creating || !m_busyId.isEmpty(); }
    bool isCreating() const { return m_creating; }
    QString createButtonText() const;
    QString draftName() const { return m_draftName; }
    QString fileName() const { return m_file ? m_file->name : QString(); }
    QString fileText() const;
    QString fileButtonText() const;
    EmojiCatalogueModel* local() { return &m_local; }
    EmojiCatalogueModel* external() { return &m_external; }
    int nameLimit() const;
    QStringList nameFilters() const;
    const QList<core::ServerEmoji>& emojis() const { return m_emojis; }

    // The tab opened.
    Q_INVOKABLE void load();
    Q_INVOKABLE void setDraftName(const QString& name);
    Q_INVOKABLE void chooseFile(const QUrl& file);
    Q_INVOKABLE void clearForm();
    Q_INVOKABLE QString deleteQuestion(const QString& name) const;
    Q_INVOKABLE void submitCreate();
    Q_INVOKABLE void submitRename(const QString& emojiId, const QString& name);
    Q_INVOKABLE void submitDelete(const QString& emojiId);

    QCoro::Task<bool> loadCatalogue();
    QCoro::Task<bool> create();
    QCoro::Task<bool> rename(QString emojiId, QString name);
    QCoro::Task<bool> deleteEmoji(QString emojiId);

signals:
    void accessChanged();
    void stateChanged();
    void formChanged();

private:
    QString myUserId() const;
    void refreshRows();
    void setBusyId(const QString& emojiId);
    // After a change: the catalogue and the server.
    QCoro::Task<> reloadAll(QString serverId);

    core::ServerApi& m_api;
    core::SessionStore& m_session;
    core::Localizer& m_localizer;
    core::ToastStore& m_toasts;
    ServerStore& m_servers;
    ServerStructureLoader& m_structure;
    desktop::DesktopBridge* m_desktop;
    QString m_serverId;
    // Bumped by every change of server, so that an older answer is dropped.
    quint64 m_generation = 0;
    bool m_loading = false;
    bool m_creating = false;
    QString m_busyId;
    QString m_draftName;
    std::optional<PickedFile> m_file;
    QList<core::ServerEmoji> m_emojis;
    EmojiCatalogueModel m_local;
    EmojiCatalogueModel m_external;
};

} // namespace parlevo::chat
