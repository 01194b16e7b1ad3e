/*
 * Lists the system's audio devices as id and label pairs and turns a stored id back into a device.
 * Both directions ask QMediaDevices afresh on each call, so nothing is cached here; the member
 * object only serves to forward its change signals.
 */
#include "client/voice/AudioDevices.h"

namespace parlevo::voice {

namespace {

QList<AudioDeviceEntry> entries(const QList<QAudioDevice>& devices) {
    QList<AudioDeviceEntry> list;
    for (const QAudioDevice& device : devices) {
        list.append({QString::fromUtf8(device.id()), device.description()});
    }
    return list;
}

// Compares ids in the same UTF-8 text form that entries() hands out, so an id from either list
// finds its device again while it is present. An unplugged device yields the fallback.
QAudioDevice find(const QList<QAudioDevice>& devices, const QString& id, QAudioDevice fallback) {
    for (const QAudioDevice& device : devices) {
        if (!id.isEmpty() && QString::fromUtf8(device.id()) == id) {
            return device;
        }
    }
    return fallback;
}

} // namespace

AudioDevices::AudioDevices(QObject* parent)
    : QObject(parent) {
    connect(&m_devices, &QMediaDevices::audioInputsChanged, this, &AudioDevices::changed);
    connect(&m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioDevices::changed);
}

QList<AudioDeviceEntry> AudioDevices::inputs() const {
    return entries(QMediaDevices::audioInputs());
}

QList<AudioDeviceEntry> AudioDevices::outputs() const {
    return entries(QMediaDevices::audioOutputs());
}

QAudioDevice AudioDevices::input(const QString& id) {
    return find(QMediaDevices::audioInputs(), id, QMediaDevices::defaultAudioInput());
}

QAudioDevice AudioDevices::output(const QString& id) {
    return find(QMediaDevices::audioOutputs(), id, QMediaDevices::defaultAudioOutput());
}

} // namespace parlevo::voice
