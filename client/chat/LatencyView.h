#pragma once

#include "client/core/hub/HubLatencyIndicator.h"

#include <QObject>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::core {
class RealtimeStore;
}

namespace parlevo::chat {

// The user panel's signal bars for the live connection, kept current from
// the hub's status and measured latency.
class LatencyView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The latency view belongs to the signed-in workspace.")
    Q_PROPERTY(int bars READ bars NOTIFY changed)
    Q_PROPERTY(Variant variant READ variant NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)

public:
    enum class Variant { Offline, Neutral, Online };
    Q_ENUM(Variant)

    explicit LatencyView(core::RealtimeStore& realtime, QObject* parent = nullptr);

    int bars() const { return m_indicator.bars; }
    Variant variant() const;
    QString tooltip() const { return m_indicator.tooltip; }

signals:
    void changed();

private:
    void update();

    core::RealtimeStore& m_realtime;
    core::HubLatencyIndicator m_indicator;
};

} // namespace parlevo::chat
