/*
 * Holds the user's preferences in memory and mirrors them to the settings file. The constructor
 * lays the stored state over the defaults without signals. After that a setter checks or clamps
 * its input where needed and hands it to assign, which stores and signals a real change; the
 * setter then writes the whole state. The push-to-talk registration status and error live in
 * memory and are not written.
 */
#include "client/core/settings/SettingsStore.h"

#include "client/core/Logging.h"
#include "client/core/settings/SettingsFile.h"

#include <QJsonArray>

#include <cmath>

namespace parlevo::core {
namespace {

// The match is exact and case-sensitive, so "EN" does not pass for "en".
bool isOneOf(const QString& value, std::initializer_list<const char16_t*> allowed) {
    for (const char16_t* candidate : allowed) {
        if (value == QStringView(candidate))
            return true;
    }
    return false;
}

bool isLocalePreference(const QString& value) {
    return isOneOf(value, {u"system", u"en", u"tr"});
}

bool isVoiceActivationMode(const QString& value) {
    return isOneOf(value, {u"open-mic", u"push-to-talk"});
}

bool isRegistrationStatus(const QString& value) {
    return isOneOf(value, {u"idle", u"registered", u"error", u"unsupported"});
}

// A finite number rounded half up (as the settings controls round), else none.
std::optional<int> roundedNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        break;
    default:
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    // Halves go up for negative numbers too: 49.5 becomes 50 and -1.5 becomes -1.
    return static_cast<int>(std::floor(number + 0.5));
}

// Null is a valid stored choice meaning no device, so it gives none with valid set. An absent
// field is undefined rather than null and leaves valid false, which tells the caller to keep its
// default.
std::optional<QString> optionalText(const QJsonValue& value, bool* valid) {
    *valid = value.isString() || value.isNull();
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The shared core of the setters. An equal value gives false, with no signal, and the caller then
// skips its write. On a change the signal goes out before the caller persists, so handlers see the
// new value while the file still holds the old one.
template <typename T, typename Signal>
bool assign(SettingsStore* store, T& field, T value, Signal signal) {
    if (field == value)
        return false;
    field = std::move(value);
    emit(store->*signal)();
    return true;
}

} // namespace

SettingsStore::SettingsStore(std::shared_ptr<SettingsFile> file, QObject* parent)
    : QObject(parent)
    , m_file(std::move(file)) {
    // Without a file, or when load() finds nothing usable, the defaults stay in place.
    if (m_file) {
        if (const std::optional<QJsonObject> state = m_file->load())
            applyStored(*state);
    }
}

SettingsStore::~SettingsStore() = default;

// Sets the fields directly instead of through the setters, so restoring neither emits signals nor
// writes the file back while it is being read.
void SettingsStore::applyStored(const QJsonObject& state) {
    // Field by field: a field that is absent or not of its kind keeps its
    // default; the others are taken as stored.
    const QString locale = state.value(u"localePreference").toString();
    if (isLocalePreference(locale))
        m_localePreference = locale;
    bool valid = false;
    auto mic = optionalText(state.value(u"micDeviceId"), &valid);
    if (valid)
        m_micDeviceId = mic;
    auto output = optionalText(state.value(u"outputDeviceId"), &valid);
    if (valid)
        m_outputDeviceId = output;
    if (state.value(u"noiseSuppressionEnabled").isBool())
        m_noiseSuppressionEnabled = state.value(u"noiseSuppressionEnabled").toBool();
    if (state.value(u"inputGain").isDouble())
        m_inputGain = state.value(u"inputGain").toDouble();
    if (state.value(u"outputVolume").isDouble())
        m_outputVolume = state.value(u"outputVolume").toDouble();
    if (state.value(u"roomSoundEffectsVolume").isDouble())
        m_roomSoundEffectsVolume = qRound(state.value(u"roomSoundEffectsVolume").toDouble());
    // Keeps the shape the setter keeps: no duplicate users and no server with an empty list. A
    // server whose value is not an array yields an empty list and is dropped.
    const QJsonObject muted = state.value(u"localMutedUsersByServer").toObject();
    for (auto it = muted.begin(); it != muted.end(); ++it) {
        QStringList users;
        const QJsonArray list = it.value().toArray();
        for (const QJsonValue& user : list) {
            if (user.isString() && !users.contains(user.toString()))
                users.append(user.toString());
        }
        if (!users.isEmpty())
            m_localMutedUsersByServer.insert(it.key(), users);
    }
    // Members whose volume is not a number are skipped, and a server left with no members is
    // dropped. Fractions are rounded, so 79.6 is taken as 80.
    const QJsonObject volumes = state.value(u"memberVolumesByServer").toObject();
    for (auto server = volumes.begin(); server != volumes.end(); ++server) {
        QMap<QString, int> members;
        const QJsonObject inner = server.value().toObject();
        for (auto member = inner.begin(); member != inner.end(); ++member) {
            if (member.value().isDouble())
                members.insert(member.key(), qRound(member.value().toDouble()));
        }
        if (!members.isEmpty())
            m_memberVolumesByServer.insert(server.key(), members);
    }
    const QString mode = state.value(u"voiceActivationMode").toString();
    if (isVoiceActivationMode(mode))
        m_voiceActivationMode = mode;
    if (state.value(u"pushToTalkShortcut").isString())
        m_pushToTalkShortcut = state.value(u"pushToTalkShortcut").toString();
}

// Builds the whole record that applyStored reads, so a new persisted field has to be added in
// both, under the same key. An unset device is written as null, which optionalText reads back as
// none.
QJsonObject SettingsStore::persistedState() const {
    const auto optional = [](const std::optional<QString>& value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject muted;
    for (auto it = m_localMutedUsersByServer.begin(); it != m_localMutedUsersByServer.end(); ++it)
        muted.insert(it.key(), QJsonArray::fromStringList(it.value()));
    QJsonObject volumes;
    for (auto server = m_memberVolumesByServer.begin(); server != m_memberVolumesByServer.end();
         ++server) {
        QJsonObject members;
        for (auto member = server->begin(); member != server->end(); ++member)
            members.insert(member.key(), member.value());
        volumes.insert(server.key(), members);
    }
    return QJsonObject{
        {QStringLiteral("localePreference"), m_localePreference},
        {QStringLiteral("micDeviceId"), optional(m_micDeviceId)},
        {QStringLiteral("outputDeviceId"), optional(m_outputDeviceId)},
        {QStringLiteral("noiseSuppressionEnabled"), m_noiseSuppressionEnabled},
        {QStringLiteral("inputGain"), m_inputGain},
        {QStringLiteral("outputVolume"), m_outputVolume},
        {QStringLiteral("roomSoundEffectsVolume"), m_roomSoundEffectsVolume},
        {QStringLiteral("localMutedUsersByServer"), muted},
        {QStringLiteral("memberVolumesByServer"), volumes},
        {QStringLiteral("voiceActivationMode"), m_voiceActivationMode},
        {QStringLiteral("pushToTalkShortcut"), m_pushToTalkShortcut},
    };
}

// Writes the whole state, not just the changed field. A missing file object counts as a failed
// write; in both cases the value in memory stays and a warning is logged.
void SettingsStore::persist() {
    if (!m_file || !m_file->save(persistedState()))
        qCWarning(lcSettings) << "[app] parlevo-settings could not be written; the change is "
                                 "kept for this run only";
}

QVariantMap SettingsStore::localMutedUsersByServerMap() const {
    QVariantMap map;
    for (auto it = m_localMutedUsersByServer.begin(); it != m_localMutedUsersByServer.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Copies the nested maps into QVariantMaps, so a caller that changes the result does not touch the
// settings.
QVariantMap SettingsStore::memberVolumesByServerMap() const {
    QVariantMap map;
    for (auto server = m_memberVolumesByServer.begin(); server != m_memberVolumesByServer.end();
         ++server) {
        QVariantMap members;
        for (auto member = server->begin(); member != server->end(); ++member)
            members.insert(member.key(), member.value());
        map.insert(server.key(), members);
    }
    return map;
}

// An unknown server reads as an empty list, so the answer is false and no entry is created by
// asking.
bool SettingsStore::isMemberLocallyMuted(const QString& serverId, const QString& userId) const {
    return m_localMutedUsersByServer.value(serverId).contains(userId);
}

// Falls back to the default for an unknown server as well as an unknown member. setMemberVolume
// relies on this when it drops entries that equal the default.
int SettingsStore::memberVolume(const QString& serverId, const QString& userId) const {
    return m_memberVolumesByServer.value(serverId).value(userId, kDefaultMemberVolume);
}

// An unknown value is ignored: the current preference stays, with no signal and no write.
void SettingsStore::setLocalePreference(const QString& value) {
    if (isLocalePreference(value) &&
        assign(this, m_localePreference, value, &SettingsStore::localePreferenceChanged))
        persist();
}

void SettingsStore::setMicDeviceId(const std::optional<QString>& id) {
    if (assign(this, m_micDeviceId, id, &SettingsStore::micDeviceIdChanged))
        persist();
}

void SettingsStore::setOutputDeviceId(const std::optional<QString>& id) {
    if (assign(this, m_outputDeviceId, id, &SettingsStore::outputDeviceIdChanged))
        persist();
}

void SettingsStore::setNoiseSuppressionEnabled(bool enabled) {
    if (assign(this, m_noiseSuppressionEnabled, enabled,
               &SettingsStore::noiseSuppressionEnabledChanged))
        persist();
}

// NaN and infinity are ignored, while a finite value outside the range is clamped: 250 is stored
// as 200. The clamp comes before the comparison, so a further 300 changes nothing and writes
// nothing.
void SettingsStore::setInputGain(double value) {
    if (std::isfinite(value) &&
        assign(this, m_inputGain, std::clamp(value, 0.0, 200.0), &SettingsStore::inputGainChanged))
        persist();
}

void SettingsStore::setOutputVolume(double value) {
    if (std::isfinite(value) && assign(this, m_outputVolume, std::clamp(value, 0.0, 100.0),
                                       &SettingsStore::outputVolumeChanged))
        persist();
}

// Input that is not a finite number selects the default instead of being ignored as in
// setOutputVolume. Numbers are rounded first and then clamped: 49.5 gives 50, 130 gives 100 and -5
// gives 0.
void SettingsStore::setRoomSoundEffectsVolume(const QVariant& value) {
    const std::optional<int> rounded = roundedNumber(value);
    const int volume = rounded ? std::clamp(*rounded, 0, 100) : kDefaultRoomSoundEffectsVolume;
    if (assign(this, m_roomSoundEffectsVolume, volume,
               &SettingsStore::roomSoundEffectsVolumeChanged))
        persist();
}

void SettingsStore::setMemberLocallyMuted(const QString& serverId, const QString& userId,
                                          bool muted) {
    // Edits a copy, so that assign can compare it with the current map. Muting a user twice, or
    // unmuting one who was not muted, leaves the copy equal and causes neither a signal nor a
    // write.
    MutedUsers next = m_localMutedUsersByServer;
    QStringList users = next.value(serverId);
    if (muted && !users.contains(userId))
        users.append(userId);
    if (!muted)
        users.removeAll(userId);
    // A server whose last muted user is gone loses its entry, so that no empty list is kept or
    // written to the file.
    if (users.isEmpty())
        next.remove(serverId);
    else
        next.insert(serverId, users);
    if (assign(this, m_localMutedUsersByServer, next,
               &SettingsStore::localMutedUsersByServerChanged))
        persist();
}

// Stores a volume for one member of one server, rounded and then clamped: 79.5 becomes 80 and 250
// becomes 200. Input that is not a finite number counts as the default, which removes the member's
// entry.
void SettingsStore::setMemberVolume(const QString& serverId, const QString& userId,
                                    const QVariant& volume) {
    const std::optional<int> rounded = roundedNumber(volume);
    const int value = rounded ? std::clamp(*rounded, 0, 200) : kDefaultMemberVolume;
    MemberVolumes next = m_memberVolumesByServer;
    QMap<QString, int> members = next.value(serverId);
    // The default is kept as an absent entry, so the map holds just the members set to something
    // else; the last one to go takes the server's entry with it.
    if (value == kDefaultMemberVolume)
        members.remove(userId);
    else
        members.insert(userId, value);
    if (members.isEmpty())
        next.remove(serverId);
    else
        next.insert(serverId, members);
    if (assign(this, m_memberVolumesByServer, next, &SettingsStore::memberVolumesByServerChanged))
        persist();
}

void SettingsStore::setVoiceActivationMode(const QString& mode) {
    if (isVoiceActivationMode(mode) &&
        assign(this, m_voiceActivationMode, mode, &SettingsStore::voiceActivationModeChanged))
        persist();
}

// Any text is accepted, the empty string included; whether the shortcut can be registered is
// reported separately through setPushToTalkRegistrationState.
void SettingsStore::setPushToTalkShortcut(const QString& shortcut) {
    if (assign(this, m_pushToTalkShortcut, shortcut, &SettingsStore::pushToTalkShortcutChanged))
        persist();
}

// Reports the outcome of registering the shortcut for this run, so nothing is persisted. An
// unknown status is dropped together with its error.
void SettingsStore::setPushToTalkRegistrationState(const QString& status,
                                                   const std::optional<QString>& error) {
    if (!isRegistrationStatus(status))
        return;
    // Status and error share one signal, so a new error text under the same status still has to
    // get through.
    if (status == m_pushToTalkRegistrationStatus && error == m_pushToTalkRegistrationError)
        return;
    m_pushToTalkRegistrationStatus = status;
    m_pushToTalkRegistrationError = error;
    emit pushToTalkRegistrationChanged();
}

// Goes through the setters, so a preference already at its default stays silent. Each one that
// does change signals and writes the file by itself: three changed preferences mean three writes.
void SettingsStore::reset() {
    setLocalePreference(QStringLiteral("system"));
    setMicDeviceId(std::nullopt);
    setOutputDeviceId(std::nullopt);
    setNoiseSuppressionEnabled(true);
    setInputGain(100);
    setOutputVolume(100);
    setRoomSoundEffectsVolume(kDefaultRoomSoundEffectsVolume);
    // The setters for the two maps work on one member at a time, so the whole map is swapped for
    // an empty one through assign, which gives a single signal and a single write.
    if (assign(this, m_localMutedUsersByServer, MutedUsers(),
               &SettingsStore::localMutedUsersByServerChanged))
        persist();
    if (assign(this, m_memberVolumesByServer, MemberVolumes(),
               &SettingsStore::memberVolumesByServerChanged))
        persist();
    setVoiceActivationMode(QStringLiteral("open-mic"));
    setPushToTalkShortcut(QStringLiteral("Alt+Shift+V"));
    setPushToTalkRegistrationState(QStringLiteral("idle"));
}

} // namespace parlevo::core
