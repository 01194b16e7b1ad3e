#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <array>
#include <memory>

class QAction;
class QMenu;

namespace parlevo::host {

// The tray's menu: show the window, the presence submenu with one check item
// per presence, sign out and quit. The labels are the same fixed Turkish
// texts in every interface language, and none has an accelerator. It starts
// as for a signed-out user with "online" checked; the client keeps it in
// step through sync().
class TrayMenu : public QObject {
    Q_OBJECT

public:
    explicit TrayMenu(QObject* parent = nullptr);
    ~TrayMenu() override;

    QMenu* menu() const { return m_menu.get(); }
    // The entry with this id ("show", "presence_online", "presence_idle",
    // "presence_dnd", "presence_offline", "logout", "quit"), else null.
    QAction* item(const QString& id) const { return m_items.value(id); }

    // Checks exactly one presence item. A value other than "online",
    // "idle", "dnd" and "offline" is logged and counts as "online".
    void setPresence(const QString& presence);
    // The presence submenu and sign-out are offered only to a signed-in user.
    void sync(bool isAuthenticated, const QString& presencePreference);

signals:
    void showRequested();
    void quitRequested();
    // What the client is to do: `kind` "logout" (presence null) or
    // "setPresence" with the chosen `presence`.
    void actionChosen(const QJsonObject& payload);

private:
    void choose(const QString& id);

    std::unique_ptr<QMenu> m_menu;
    QMenu* m_presenceMenu = nullptr;
    std::array<QAction*, 4> m_presenceItems{};
    QHash<QString, QAction*> m_items;
};

} // namespace parlevo::host
