#pragma once

#include <QAudioDevice>
#include <QList>
#include <QMediaDevices>
#include <QObject>

namespace parlevo::voice {

struct AudioDeviceEntry {
    QString id;
    QString label;
};

// The system's audio inputs and outputs, with a notification whenever the
// operating system reports a change.
class AudioDevices : public QObject {
    Q_OBJECT

public:
    explicit AudioDevices(QObject* parent = nullptr);

    QList<AudioDeviceEntry> inputs() const;
    QList<AudioDeviceEntry> outputs() const;

    // The device with that id, else the system default (also for an empty
    // id, which stands for "Default").
    static QAudioDevice input(const QString& id);
    static QAudioDevice output(const QString& id);

signals:
    void changed();

private:
    QMediaDevices m_devices;
};

} // namespace parlevo::voice
