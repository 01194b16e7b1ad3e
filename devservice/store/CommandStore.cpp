/*
 * Stores bot commands in bot_commands and reads them back joined with the bot's users row. Both
 * reads pass a WHERE clause to one loader, which appends it to a shared SELECT and converts rows
 * by column position. The join on members hides a command whose bot is not in the command's
 * server.
 */
#include "devservice/store/CommandStore.h"

#include "devservice/db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace devservice {

namespace {

// toCommand reads these columns by index, so both must change together. The trailing space matters
// because load appends the WHERE clause directly.
const QString select = QStringLiteral(
    "SELECT c.id, c.server_id, c.bot_id, u.display_name, u.avatar_url, c.name, c.description, "
    "c.options, c.action FROM bot_commands c JOIN users u ON u.id = c.bot_id "
    "JOIN members m ON m.server_id = c.server_id AND m.user_id = c.bot_id ");

QString encodeOptions(const QList<CommandRecord::Option>& options) {
    QJsonArray list;
    for (const auto& option : options)
        list.append(QJsonObject{{"name", option.name}, {"required", option.required}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array gives an empty list, and an option without "required" reads as not
// required.
QList<CommandRecord::Option> decodeOptions(const QString& text) {
    QList<CommandRecord::Option> options;
    for (const auto& value : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonObject object = value.toObject();
        options.append({object.value("name").toString(), object.value("required").toBool()});
    }
    return options;
}

CommandRecord toCommand(const Row& r) {
    CommandRecord c;
    c.id = r[0].toString();
    c.serverId = r[1].toString();
    c.botId = r[2].toString();
    c.botDisplayName = r[3].toString();
    c.botAvatarUrl = r[4].toString();
    c.name = r[5].toString();
    c.description = r[6].toString();
    c.options = decodeOptions(r[7].toString());
    c.action = r[8].toString();
    return c;
}

} // namespace

CommandStore::CommandStore(Database& db)
    : m_db(db) {}

void CommandStore::create(const CommandRecord& c) {
    // The bot's display name and avatar are not stored here; reads take them from users.
    m_db.exec(
        QStringLiteral("INSERT INTO bot_commands (id, server_id, bot_id, name, description, "
                       "options, action) VALUES (?,?,?,?,?,?,?)"),
        {c.id, c.serverId, c.botId, c.name, c.description, encodeOptions(c.options), c.action});
}

QList<CommandRecord> CommandStore::load(const QString& where, const QVariantList& binds) {
    QList<CommandRecord> out;
    for (const auto& r : m_db.select(select + where, binds))
        out.append(toCommand(r));
    return out;
}

QList<CommandRecord> CommandStore::forServer(const QString& serverId) {
    // The id comes last so that equal names from bots with equal display names keep a fixed order.
    return load(QStringLiteral("WHERE c.server_id = ? ORDER BY c.name, u.display_name, c.id"),
                {serverId});
}

std::optional<CommandRecord> CommandStore::byId(const QString& serverId, const QString& id) {
    // With the server id in the condition, an id that belongs to another server finds nothing.
    const auto found = load(QStringLiteral("WHERE c.server_id = ? AND c.id = ?"), {serverId, id});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

} // namespace devservice
