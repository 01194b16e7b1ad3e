#include "host/TrayMenu.h"

#include "host/HostLog.h"

#include <QAction>
#include <QMenu>

namespace parlevo::host {

namespace {

struct PresenceItem {
    const char* id;
    const char* value;
    const char* label;
};

// In menu order; the first is what an unknown preference falls back to.
constexpr std::array<PresenceItem, 4> kPresenceItems{{
    {"presence_online", "online", "Çevrim içi"},
    {"presence_idle", "idle", "Dışarıda"},
    {"presence_dnd", "dnd", "Meşgul"},
    {"presence_offline", "offline", "Çevrim dışı"},
}};

// The index of the presence item whose value (or id) is `text`, else -1.
qsizetype presenceIndex(const QString& text, const char* PresenceItem::*field) {
    for (qsizetype i = 0; i < qsizetype(kPresenceItems.size()); ++i) {
        if (text == QLatin1StringView(kPresenceItems[i].*field)) {
            return i;
        }
    }
    return -1;
}

} // namespace

TrayMenu::TrayMenu(QObject* parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>()) {
    auto add = [this](QMenu* menu, const char* id, const char* label) {
        QAction* action = menu->addAction(QString::fromUtf8(label));
        m_items.insert(QString::fromLatin1(id), action);
        connect(action, &QAction::triggered, this,
                [this, id = QString::fromLatin1(id)] { choose(id); });
        return action;
    };

    add(m_menu.get(), "show", "Parlevo'i Göster");
    m_presenceMenu = m_menu->addMenu(QStringLiteral("Durum değiştir"));
    for (std::size_t i = 0; i < kPresenceItems.size(); ++i) {
        QAction* item = add(m_presenceMenu, kPresenceItems[i].id, kPresenceItems[i].label);
        item->setCheckable(true);
        m_presenceItems[i] = item;
    }
    m_menu->addSeparator();
    add(m_menu.get(), "logout", "Çıkış yap");
    add(m_menu.get(), "quit", "Uygulamayı kapat");

    sync(false, QString::fromLatin1(kPresenceItems[0].value));
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::setPresence(const QString& presence) {
    qsizetype index = presenceIndex(presence, &PresenceItem::value);
    if (index < 0) {
        qCWarning(lcHost) << "unknown presence preference received:" << presence;
        index = 0;
    }
    for (qsizetype i = 0; i < qsizetype(m_presenceItems.size()); ++i) {
        m_presenceItems[i]->setChecked(i == index);
    }
}

void TrayMenu::sync(bool isAuthenticated, const QString& presencePreference) {
    m_presenceMenu->menuAction()->setEnabled(isAuthenticated);
    m_items.value(QStringLiteral("logout"))->setEnabled(isAuthenticated);
    setPresence(presencePreference);
}

void TrayMenu::choose(const QString& id) {
    if (id == u"show") {
        emit showRequested();
    } else if (id == u"quit") {
        emit quitRequested();
    } else if (id == u"logout") {
        emit actionChosen(
            {{QStringLiteral("kind"), QStringLiteral("logout")}, {QStringLiteral("presence"), {}}});
    } else {
        const qsizetype index = presenceIndex(id, &PresenceItem::id);
        if (index < 0) {
            return;
        }
        const QString value = QString::fromLatin1(kPresenceItems[index].value);
        // The mark moves before the client answers; its next sync confirms
        // it or puts it back.
        setPresence(value);
        emit actionChosen({{QStringLiteral("kind"), QStringLiteral("setPresence")},
                           {QStringLiteral("presence"), value}});
    }
}

} // namespace parlevo::host
