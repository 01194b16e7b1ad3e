#pragma once

#include "client/chat/roles/OverrideEditor.h"

namespace parlevo::chat {

// A surface of the full editor, for QML.
struct OverrideSurfaceChoice {
    Q_GADGET
    QML_VALUE_TYPE(overrideSurfaceChoice)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)

public:
    QString id;
    QString label;
    bool operator==(const OverrideSurfaceChoice&) const = default;
};

// The permission rules of every category or channel of a server, in the
// server settings: a switch between categories and channels, the list of
// them, and the rules of the one chosen, each for everyone, a role or a
// member, with one pill per permission that is allowed, denied or unset.
// Saving sends every rule as it stands.
class ServerOverrideEditor : public parlevo::chat::OverrideEditor {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The server override editor belongs to the signed-in workspace.")
    Q_PROPERTY(bool channels READ showsChannels WRITE setShowsChannels NOTIFY surfacesChanged)
    Q_PROPERTY(
        QList<parlevo::chat::OverrideSurfaceChoice> surfaces READ surfaces NOTIFY surfacesChanged)
    Q_PROPERTY(QString surfaceId READ surfaceId NOTIFY surfacesChanged)

public:
    // The order of the target selector.
    enum class Target { Everyone, Role, Member };
    Q_ENUM(Target)

    explicit ServerOverrideEditor(Services services, QObject* parent = nullptr);

    bool showsChannels() const { return m_channels; }
    void setShowsChannels(bool channels);
    QList<OverrideSurfaceChoice> surfaces() const;
    QString surfaceId() const { return m_surfaceId; }

    Q_INVOKABLE void selectSurface(const QString& id);
    Q_INVOKABLE void newRule();
    Q_INVOKABLE void setTargetType(int row, parlevo::chat::ServerOverrideEditor::Target type);
    Q_INVOKABLE void setTarget(int row, const QString& targetId);
    Q_INVOKABLE void cyclePill(int row, int catalogueIndex);

signals:
    void surfacesChanged();

private:
    QList<OverrideSurface> surfaceList() const;
    // After the structure or the mode changed: the chosen surface if it is
    // still listed, else the first one.
    void refreshSurfaces();
    std::optional<QString> firstRoleId() const;
    std::optional<QString> firstMemberId() const;

    bool m_channels = false;
    QString m_surfaceId;
};

} // namespace parlevo::chat
