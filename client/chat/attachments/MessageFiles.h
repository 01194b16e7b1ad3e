#pragma once

#include "client/core/records/MessageRecords.h"
#include "client/desktop/DesktopBridge.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <functional>
#include <optional>

namespace parlevo::core {
class Localizer;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

// Where a tile or the image preview loads one attachment from: the stored
// address at first, the short-lived access address once it came. A failed
// request keeps the stored address and says nothing; an answer that comes
// after its tile went is dropped with the tile's object.
class AttachmentAddress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Addresses come from the chat's message files.")
    Q_PROPERTY(QString url READ url NOTIFY changed)
    // The access address is being asked for.
    Q_PROPERTY(bool resolving READ isResolving NOTIFY changed)

public:
    explicit AttachmentAddress(QString storedUrl, QObject* parent = nullptr);

    const QString& url() const { return m_url; }
    bool isResolving() const { return m_resolving; }

    void resolved(std::optional<QString> accessUrl);

signals:
    void changed();

private:
    QString m_url;
    bool m_resolving = true;
};

// The files under the shown channel's messages: their addresses for tiles
// and the image preview, and saving one to disk (the access address
// first, then the host's save dialog and download).
class MessageFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Message files belong to the chat controller.")
    // Attachment ids being saved: their save buttons wait.
    Q_PROPERTY(QStringList savingIds READ savingIds NOTIFY savingChanged)
    // common.save inside the desktop host, common.download outside it.
    Q_PROPERTY(QString saveLabelKey READ saveLabelKey CONSTANT)

public:
    using AccessRequest = std::function<QCoro::Task<core::AttachmentAccess>(
        QString channelId, QString messageId, QString attachmentId)>;
    using SaveRequest =
        std::function<QCoro::Task<desktop::DesktopBridge::SaveOutcome>(QString url, QString name)>;

    struct Services {
        AccessRequest access;
        SaveRequest save;
        // Whether the save goes through the desktop host.
        bool desktop = false;
        core::ToastStore& toasts;
        const core::Localizer& localizer;
    };

    explicit MessageFiles(Services services, QObject* parent = nullptr);

    void setChannel(const std::optional<QString>& channelId);

    const QStringList& savingIds() const { return m_saving; }
    QString saveLabelKey() const;
    Q_INVOKABLE QString sizeText(qint64 bytes) const;

    // A new address object for one tile (owned by the caller; QML's
    // collector for a view). It starts asking for the access address.
    Q_INVOKABLE parlevo::chat::AttachmentAddress*
    address(const QString& messageId, const QString& attachmentId, const QString& storedUrl);

    Q_INVOKABLE void save(const QString& messageId, const QString& attachmentId,
                          const QString& fileName);
    // The toast it showed ends the save; false when nothing was saved.
    QCoro::Task<bool> saveFile(QString messageId, QString attachmentId, QString fileName);

signals:
    void savingChanged();

private:
    QCoro::Task<> resolve(QPointer<AttachmentAddress> address, QString channelId, QString messageId,
                          QString attachmentId);
    void setSaving(const QString& attachmentId, bool saving);

    Services m_services;
    std::optional<QString> m_channelId;
    QStringList m_saving;
};

} // namespace parlevo::chat
