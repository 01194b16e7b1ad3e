#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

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

// The General tab: the server's look (icon and banner, added, changed or
// removed), its name and what it is at a glance. Every control needs the
// right to manage the server's settings; each change reloads the server.
class GeneralSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The general settings belong to the server settings.")
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY serverChanged)
    Q_PROPERTY(QString serverName READ serverName NOTIFY serverChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY serverChanged)
    // Empty without a picture.
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY serverChanged)
    Q_PROPERTY(QString backgroundUrl READ backgroundUrl NOTIFY serverChanged)
    Q_PROPERTY(QString iconButtonText READ iconButtonText NOTIFY busyChanged)
    Q_PROPERTY(QString backgroundButtonText READ backgroundButtonText NOTIFY busyChanged)
    Q_PROPERTY(bool uploadingIcon READ uploadingIcon NOTIFY busyChanged)
    Q_PROPERTY(bool uploadingBackground READ uploadingBackground NOTIFY busyChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(bool canRemoveIcon READ canRemoveIcon NOTIFY busyChanged)
    Q_PROPERTY(bool canRemoveBackground READ canRemoveBackground NOTIFY busyChanged)
    Q_PROPERTY(QString chipText READ chipText NOTIFY serverChanged)
    Q_PROPERTY(QString memberCountText READ memberCountText NOTIFY serverChanged)
    Q_PROPERTY(QString ownershipText READ ownershipText NOTIFY serverChanged)
    Q_PROPERTY(QString createdText READ createdText NOTIFY serverChanged)
    Q_PROPERTY(QString appearanceText READ appearanceText NOTIFY serverChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY busyChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY busyChanged)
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

    explicit GeneralSettings(Services services, QObject* parent = nullptr);

    QString serverId() const { return m_serverId; }
    // A new server starts a fresh draft of its name.
    void setServerId(const QString& serverId);

    bool canEdit() const;
    QString serverName() const;
    QString initials() const;
    QString iconUrl() const;
    QString backgroundUrl() const;
    QString iconButtonText() const;
    QString backgroundButtonText() const;
    bool uploadingIcon() const { return m_busy == Busy::Icon; }
    bool uploadingBackground() const { return m_busy == Busy::Background; }
    bool isBusy() const { return m_busy != Busy::None; }
    bool canRemoveIcon() const;
    bool canRemoveBackground() const;
    QString chipText() const;
    QString memberCountText() const;
    QString ownershipText() const;
    QString createdText() const;
    QString appearanceText() const;
    QString name() const { return m_name; }
    bool canSave() const;
    bool isSaving() const { return m_busy == Busy::Saving; }
    int nameLimit() const;
    QStringList nameFilters() const;

    Q_INVOKABLE void setName(const QString& name);
    // A file from the chooser.
    Q_INVOKABLE void submitIcon(const QUrl& file);
    Q_INVOKABLE void submitBackground(const QUrl& file);
    Q_INVOKABLE void submitRemoveIcon();
    Q_INVOKABLE void submitRemoveBackground();
    Q_INVOKABLE void submitSave();

    enum class Picture { Icon, Background };
    QCoro::Task<bool> upload(Picture picture, QUrl file);
    QCoro::Task<bool> remove(Picture picture);
    QCoro::Task<bool> save();

signals:
    void serverChanged();
    void nameChanged();
    void busyChanged();
    // The name was saved: the dialog closes.
    void saved();

private:
    enum class Busy { None, Icon, Background, RemovingIcon, RemovingBackground, Saving };
    QString myUserId() const;
    bool isOwner() const;
    void setBusy(Busy busy);

    core::ServerApi& m_api;
    core::SessionStore& m_session;
    core::Localizer& m_localizer;
    core::ToastStore& m_toasts;
    ServerStore& m_servers;
    ServerStructureLoader& m_structure;
    desktop::DesktopBridge* m_desktop;
    QString m_serverId;
    QString m_name;
    Busy m_busy = Busy::None;
};

} // namespace parlevo::chat
