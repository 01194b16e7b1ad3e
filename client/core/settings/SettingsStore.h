/*
 * Declares a store that keeps the device's preferences in memory, starting from built-in defaults,
 * and offers them to QML as read-only properties. Each property has a getter and a notify signal
 * but no WRITE accessor, so a view changes a value through an invokable setter and sees the result
 * when the signal makes its binding read the getter again. The per-server mutes and volumes exist
 * in two shapes: typed maps for C++ and QVariantMap versions for QML.
 */
#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace parlevo::core {

// A forward declaration is enough because this header only holds a shared_ptr to the type; code
// that calls into the file needs the full definition.
class SettingsFile;

// The device's preferences. Every change of a persisted field rewrites the
// record; the push-to-talk registration fields live for the run only. Sign-out
// leaves it alone: preferences belong to the machine.
class SettingsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString localePreference READ localePreference NOTIFY localePreferenceChanged)
    Q_PROPERTY(QString micDeviceId READ micDeviceIdText NOTIFY micDeviceIdChanged)
    Q_PROPERTY(QString outputDeviceId READ outputDeviceIdText NOTIFY outputDeviceIdChanged)
    Q_PROPERTY(bool noiseSuppressionEnabled READ noiseSuppressionEnabled NOTIFY
                   noiseSuppressionEnabledChanged)
    Q_PROPERTY(double inputGain READ inputGain NOTIFY inputGainChanged)
    Q_PROPERTY(double outputVolume READ outputVolume NOTIFY outputVolumeChanged)
    Q_PROPERTY(
        int roomSoundEffectsVolume READ roomSoundEffectsVolume NOTIFY roomSoundEffectsVolumeChanged)
    Q_PROPERTY(QVariantMap localMutedUsersByServer READ localMutedUsersByServerMap NOTIFY
                   localMutedUsersByServerChanged)
    Q_PROPERTY(QVariantMap memberVolumesByServer READ memberVolumesByServerMap NOTIFY
                   memberVolumesByServerChanged)
    Q_PROPERTY(
        QString voiceActivationMode READ voiceActivationMode NOTIFY voiceActivationModeChanged)
    Q_PROPERTY(QString pushToTalkShortcut READ pushToTalkShortcut NOTIFY pushToTalkShortcutChanged)
    Q_PROPERTY(QString pushToTalkRegistrationStatus READ pushToTalkRegistrationStatus NOTIFY
                   pushToTalkRegistrationChanged)
    Q_PROPERTY(QString pushToTalkRegistrationError READ pushToTalkRegistrationErrorText NOTIFY
                   pushToTalkRegistrationChanged)

public:
    using MutedUsers = QMap<QString, QStringList>;
    using MemberVolumes = QMap<QString, QMap<QString, int>>;

    static constexpr int kDefaultRoomSoundEffectsVolume = 50;
    static constexpr int kDefaultMemberVolume = 100;

    // Reads the record at once (before the first screen); a null file keeps
    // everything in memory.
    explicit SettingsStore(std::shared_ptr<SettingsFile> file, QObject* parent = nullptr);
    ~SettingsStore() override;

    QString localePreference() const { return m_localePreference; }
    // nullopt means no device is chosen. C++ callers can see that state; QML gets it as an empty
    // string through micDeviceIdText().
    std::optional<QString> micDeviceId() const { return m_micDeviceId; }
    std::optional<QString> outputDeviceId() const { return m_outputDeviceId; }
    bool noiseSuppressionEnabled() const { return m_noiseSuppressionEnabled; }
    double inputGain() const { return m_inputGain; }
    double outputVolume() const { return m_outputVolume; }
    int roomSoundEffectsVolume() const { return m_roomSoundEffectsVolume; }
    // Returns a reference into the store, so its contents change with later setter calls; copy it
    // to hold a snapshot.
    const MutedUsers& localMutedUsersByServer() const { return m_localMutedUsersByServer; }
    const MemberVolumes& memberVolumesByServer() const { return m_memberVolumesByServer; }
    QString voiceActivationMode() const { return m_voiceActivationMode; }
    QString pushToTalkShortcut() const { return m_pushToTalkShortcut; }
    QString pushToTalkRegistrationStatus() const { return m_pushToTalkRegistrationStatus; }
    std::optional<QString> pushToTalkRegistrationError() const {
        return m_pushToTalkRegistrationError;
    }

    // Whether a member is heard muted and at which volume, defaults included.
    bool isMemberLocallyMuted(const QString& serverId, const QString& userId) const;
    // The map starts out empty, so a member without an entry gets a default instead of a stored
    // number.
    int memberVolume(const QString& serverId, const QString& userId) const;

    Q_INVOKABLE void setLocalePreference(const QString& value);
    // For C++ callers only: without Q_INVOKABLE or a WRITE accessor, QML can read the device id
    // but not change it here.
    void setMicDeviceId(const std::optional<QString>& id);
    void setOutputDeviceId(const std::optional<QString>& id);
    Q_INVOKABLE void setNoiseSuppressionEnabled(bool enabled);
    Q_INVOKABLE void setInputGain(double value);
    Q_INVOKABLE void setOutputVolume(double value);
    // A QVariant parameter lets whatever QML passes arrive unconverted, where the double of
    // setInputGain makes the engine convert it before the call.
    Q_INVOKABLE void setRoomSoundEffectsVolume(const QVariant& value);
    Q_INVOKABLE void setMemberLocallyMuted(const QString& serverId, const QString& userId,
                                           bool muted);
    Q_INVOKABLE void setMemberVolume(const QString& serverId, const QString& userId,
                                     const QVariant& volume);
    Q_INVOKABLE void setVoiceActivationMode(const QString& mode);
    Q_INVOKABLE void setPushToTalkShortcut(const QString& shortcut);
    // A call with a status alone passes nullopt as the error, so a caller reporting a failure has
    // to hand over both together.
    void setPushToTalkRegistrationState(const QString& status,
                                        const std::optional<QString>& error = std::nullopt);

    // Back to the defaults (written like any other change).
    void reset();

    // The persisted fields as they are written.
    QJsonObject persistedState() const;

signals:
    // These signals carry no value and listeners read the getter again, so a member must hold its
    // new value before its signal is emitted.
    void localePreferenceChanged();
    void micDeviceIdChanged();
    void outputDeviceIdChanged();
    void noiseSuppressionEnabledChanged();
    void inputGainChanged();
    void outputVolumeChanged();
    void roomSoundEffectsVolumeChanged();
    void localMutedUsersByServerChanged();
    void memberVolumesByServerChanged();
    void voiceActivationModeChanged();
    void pushToTalkShortcutChanged();
    // Shared by the status and the error property: both members have to be set before it is
    // emitted, or a binding could pair a new status with an old error.
    void pushToTalkRegistrationChanged();

private:
    QString micDeviceIdText() const { return m_micDeviceId.value_or(QString()); }
    QString outputDeviceIdText() const { return m_outputDeviceId.value_or(QString()); }
    QString pushToTalkRegistrationErrorText() const {
        return m_pushToTalkRegistrationError.value_or(QString());
    }
    QVariantMap localMutedUsersByServerMap() const;
    QVariantMap memberVolumesByServerMap() const;

    void applyStored(const QJsonObject& state);
    void persist();

    // Shared ownership keeps the file alive at least as long as the store. May be null.
    std::shared_ptr<SettingsFile> m_file;
    QString m_localePreference = QStringLiteral("system");
    std::optional<QString> m_micDeviceId;
    std::optional<QString> m_outputDeviceId;
    bool m_noiseSuppressionEnabled = true;
    double m_inputGain = 100;
    double m_outputVolume = 100;
    int m_roomSoundEffectsVolume = kDefaultRoomSoundEffectsVolume;
    MutedUsers m_localMutedUsersByServer;
    // Server id, then user id, then volume: {s1: {u7: 40}} puts u7 at 40 on s1 and says nothing
    // about u7 on other servers.
    MemberVolumes m_memberVolumesByServer;
    QString m_voiceActivationMode = QStringLiteral("open-mic");
    QString m_pushToTalkShortcut = QStringLiteral("Alt+Shift+V");
    QString m_pushToTalkRegistrationStatus = QStringLiteral("idle");
    std::optional<QString> m_pushToTalkRegistrationError;
};

} // namespace parlevo::core
