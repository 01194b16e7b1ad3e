#include "devservice/db/Migrations.h"

#include "devservice/db/Database.h"
#include "devservice/domain/TextSearch.h"

#include <QStringList>

#include <functional>

namespace devservice {

namespace {

// Never edit a step once released: add a new one.
const QList<QStringList>& steps() {
    static const QList<QStringList> all = {
        {
            R"(CREATE TABLE users (
                id TEXT PRIMARY KEY,
                username TEXT NOT NULL UNIQUE,
                email TEXT NOT NULL UNIQUE,
                display_name TEXT NOT NULL,
                password_hash TEXT NOT NULL,
                avatar_url TEXT,
                status TEXT NOT NULL DEFAULT 'online',
                allow_dm_non_friends INTEGER NOT NULL DEFAULT 1,
                is_platform_admin INTEGER NOT NULL DEFAULT 0,
                is_bot INTEGER NOT NULL DEFAULT 0,
                created_at TEXT NOT NULL))",
            R"(CREATE TABLE legal_acceptances (
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                slug TEXT NOT NULL,
                version TEXT NOT NULL,
                accepted_at TEXT NOT NULL,
                PRIMARY KEY (user_id, slug, version)))",
            R"(CREATE TABLE refresh_tokens (
                token_hash TEXT PRIMARY KEY,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                family_id TEXT NOT NULL,
                expires_at TEXT NOT NULL,
                used INTEGER NOT NULL DEFAULT 0))",
            "CREATE INDEX refresh_tokens_family ON refresh_tokens(family_id)",
            R"(CREATE TABLE handoff_codes (
                code_hash TEXT PRIMARY KEY,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                expires_at TEXT NOT NULL))",
            R"(CREATE TABLE user_notes (
                owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                target_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                content TEXT NOT NULL,
                PRIMARY KEY (owner_id, target_id)))",
            R"(CREATE TABLE servers (
                id TEXT PRIMARY KEY,
                name TEXT NOT NULL,
                owner_id TEXT NOT NULL REFERENCES users(id),
                icon_url TEXT,
                background_url TEXT,
                created_at TEXT NOT NULL))",
            R"(CREATE TABLE members (
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                nickname TEXT,
                joined_at TEXT NOT NULL,
                is_muted INTEGER NOT NULL DEFAULT 0,
                is_text_muted INTEGER NOT NULL DEFAULT 0,
                timed_out_until TEXT,
                mentions_enabled INTEGER NOT NULL DEFAULT 1,
                PRIMARY KEY (server_id, user_id)))",
            "CREATE INDEX members_user ON members(user_id)",
            R"(CREATE TABLE roles (
                id TEXT PRIMARY KEY,
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                name TEXT NOT NULL,
                color_hex TEXT,
                permissions TEXT NOT NULL,
                display_separately INTEGER NOT NULL DEFAULT 0,
                mentionable INTEGER NOT NULL DEFAULT 0,
                position INTEGER NOT NULL,
                is_default INTEGER NOT NULL DEFAULT 0))",
            "CREATE INDEX roles_server ON roles(server_id)",
            R"(CREATE TABLE member_roles (
                server_id TEXT NOT NULL,
                user_id TEXT NOT NULL,
                role_id TEXT NOT NULL REFERENCES roles(id) ON DELETE CASCADE,
                PRIMARY KEY (server_id, user_id, role_id),
                FOREIGN KEY (server_id, user_id) REFERENCES members(server_id, user_id) ON DELETE CASCADE))",
            R"(CREATE TABLE categories (
                id TEXT PRIMARY KEY,
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                name TEXT NOT NULL,
                position INTEGER NOT NULL))",
            R"(CREATE TABLE channels (
                id TEXT PRIMARY KEY,
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                category_id TEXT REFERENCES categories(id) ON DELETE SET NULL,
                name TEXT NOT NULL,
                topic TEXT,
                type TEXT NOT NULL,
                position INTEGER NOT NULL,
                created_at TEXT NOT NULL))",
            "CREATE INDEX channels_server ON channels(server_id)",
            R"(CREATE TABLE permission_overrides (
                id TEXT PRIMARY KEY,
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                surface_id TEXT NOT NULL,
                target_type TEXT NOT NULL,
                target_role_id TEXT,
                target_user_id TEXT,
                allow_permissions TEXT NOT NULL,
                deny_permissions TEXT NOT NULL,
                ordinal INTEGER NOT NULL))",
            "CREATE INDEX overrides_surface ON permission_overrides(surface_id)",
            R"(CREATE TABLE messages (
                seq INTEGER PRIMARY KEY AUTOINCREMENT,
                id TEXT NOT NULL UNIQUE,
                channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
                author_id TEXT NOT NULL REFERENCES users(id),
                content TEXT NOT NULL,
                reply_to_id TEXT,
                created_at TEXT NOT NULL,
                edited_at TEXT,
                is_deleted INTEGER NOT NULL DEFAULT 0,
                pinned_at TEXT))",
            "CREATE INDEX messages_channel ON messages(channel_id, seq)",
            R"(CREATE TABLE message_mentions (
                message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
                target_kind TEXT NOT NULL,
                target_id TEXT NOT NULL,
                PRIMARY KEY (message_id, target_kind, target_id)))",
            R"(CREATE TABLE read_states (
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
                last_read_message_id TEXT,
                last_read_seq INTEGER NOT NULL DEFAULT 0,
                last_read_at TEXT,
                PRIMARY KEY (user_id, channel_id)))",
        },
        {
            // Who sits in which voice room: one room per user at a time. A
            // seat goes with its channel and with the membership it rests on.
            R"(CREATE TABLE voice_participants (
                user_id TEXT PRIMARY KEY,
                server_id TEXT NOT NULL,
                channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
                joined_at TEXT NOT NULL,
                FOREIGN KEY (server_id, user_id) REFERENCES members(server_id, user_id) ON DELETE CASCADE))",
            "CREATE INDEX voice_participants_channel ON voice_participants(channel_id)",
        },
        {
            // Slash commands that bots offer in a server; the service answers
            // them itself (`action` names the built-in answer). `options` is
            // a JSON array of { name, required }.
            R"(CREATE TABLE bot_commands (
                id TEXT PRIMARY KEY,
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                bot_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                name TEXT NOT NULL,
                description TEXT NOT NULL,
                options TEXT NOT NULL,
                action TEXT NOT NULL))",
            "CREATE INDEX bot_commands_server ON bot_commands(server_id)",
        },
        {
            // Friend requests, one row per pair of users whatever its state:
            // `user_low` < `user_high` orders the pair, `requester_id` says
            // who asked. Status: pending, accepted or rejected.
            R"(CREATE TABLE friendships (
                id TEXT PRIMARY KEY,
                user_low TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                user_high TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                requester_id TEXT NOT NULL,
                status TEXT NOT NULL,
                created_at TEXT NOT NULL,
                responded_at TEXT,
                UNIQUE (user_low, user_high),
                CHECK (user_low < user_high)))",
            "CREATE INDEX friendships_high ON friendships(user_high)",
            R"(CREATE TABLE user_blocks (
                blocker_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                blocked_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                created_at TEXT NOT NULL,
                PRIMARY KEY (blocker_id, blocked_id)))",
            "CREATE INDEX user_blocks_blocked ON user_blocks(blocked_id)",
            // Direct conversations carry `direct_key` (the two user ids in
            // order), so that a pair has at most one; groups carry a name
            // and an owner.
            R"(CREATE TABLE conversations (
                id TEXT PRIMARY KEY,
                type TEXT NOT NULL,
                name TEXT,
                owner_id TEXT REFERENCES users(id) ON DELETE SET NULL,
                direct_key TEXT UNIQUE,
                created_at TEXT NOT NULL,
                updated_at TEXT NOT NULL))",
            R"(CREATE TABLE conversation_members (
                conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                joined_at TEXT NOT NULL,
                PRIMARY KEY (conversation_id, user_id)))",
            "CREATE INDEX conversation_members_user ON conversation_members(user_id)",
            R"(CREATE TABLE conversation_messages (
                seq INTEGER PRIMARY KEY AUTOINCREMENT,
                id TEXT NOT NULL UNIQUE,
                conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
                author_id TEXT NOT NULL REFERENCES users(id),
                content TEXT NOT NULL,
                reply_to_id TEXT,
                created_at TEXT NOT NULL,
                edited_at TEXT,
                is_deleted INTEGER NOT NULL DEFAULT 0,
                pinned_at TEXT))",
            "CREATE INDEX conversation_messages_seq ON conversation_messages(conversation_id, seq)",
            R"(CREATE TABLE conversation_message_reactions (
                message_id TEXT NOT NULL REFERENCES conversation_messages(id) ON DELETE CASCADE,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                emoji TEXT NOT NULL,
                created_at TEXT NOT NULL,
                PRIMARY KEY (message_id, emoji, user_id)))",
            R"(CREATE TABLE conversation_message_reports (
                message_id TEXT NOT NULL REFERENCES conversation_messages(id) ON DELETE CASCADE,
                reporter_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                reason TEXT,
                created_at TEXT NOT NULL,
                PRIMARY KEY (message_id, reporter_id)))",
        },
        {
            // Channel messages get what conversation messages have
            // (reactions, reports), their files and link previews, and a
            // case-folded copy of their text for search.
            R"(CREATE TABLE message_reactions (
                message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
                user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                emoji TEXT NOT NULL,
                created_at TEXT NOT NULL,
                PRIMARY KEY (message_id, emoji, user_id)))",
            R"(CREATE TABLE message_reports (
                message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
                reporter_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                reason TEXT,
                created_at TEXT NOT NULL,
                PRIMARY KEY (message_id, reporter_id)))",
            // An upload session and, once its bytes came, the stored object;
            // `message_id` is set when a message takes it, and nothing else
            // may take it then.
            R"(CREATE TABLE uploads (
                object_key TEXT PRIMARY KEY,
                uploader_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                channel_id TEXT NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
                file_name TEXT NOT NULL,
                content_type TEXT NOT NULL,
                max_bytes INTEGER NOT NULL,
                size_bytes INTEGER,
                created_at TEXT NOT NULL,
                expires_at TEXT NOT NULL,
                stored_at TEXT,
                message_id TEXT))",
            "CREATE INDEX uploads_uploader ON uploads(uploader_id, created_at)",
            R"(CREATE TABLE message_attachments (
                id TEXT PRIMARY KEY,
                message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
                object_key TEXT NOT NULL UNIQUE,
                file_name TEXT NOT NULL,
                content_type TEXT NOT NULL,
                size_bytes INTEGER NOT NULL,
                is_image INTEGER NOT NULL,
                position INTEGER NOT NULL))",
            "CREATE INDEX message_attachments_message ON message_attachments(message_id, position)",
            "ALTER TABLE messages ADD COLUMN link_preview TEXT",
            "ALTER TABLE conversation_messages ADD COLUMN link_preview TEXT",
            "ALTER TABLE messages ADD COLUMN search_text TEXT NOT NULL DEFAULT ''",
            "CREATE INDEX messages_pinned ON messages(channel_id, pinned_at) WHERE pinned_at IS "
            "NOT NULL",
            // Which one-off additions a seed has made, so each is made once.
            "CREATE TABLE seed_marks (name TEXT PRIMARY KEY, created_at TEXT NOT NULL)",
        },
        {
            // Notifications, one row per recipient, unread while `read_at`
            // is null. Places are kept by id with their names as they were;
            // a notification goes with the server, channel or conversation
            // it points into, but not with a message, which is only ever
            // soft-deleted, nor with a friendship row, which a new request
            // replaces.
            R"(CREATE TABLE notifications (
                seq INTEGER PRIMARY KEY AUTOINCREMENT,
                id TEXT NOT NULL UNIQUE,
                recipient_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                type TEXT NOT NULL,
                actor_id TEXT REFERENCES users(id) ON DELETE SET NULL,
                friendship_id TEXT,
                server_id TEXT REFERENCES servers(id) ON DELETE CASCADE,
                server_name TEXT,
                channel_id TEXT REFERENCES channels(id) ON DELETE CASCADE,
                channel_name TEXT,
                message_id TEXT,
                conversation_id TEXT REFERENCES conversations(id) ON DELETE CASCADE,
                conversation_name TEXT,
                conversation_message_id TEXT,
                title TEXT NOT NULL,
                body TEXT NOT NULL,
                created_at TEXT NOT NULL,
                read_at TEXT))",
            "CREATE INDEX notifications_recipient ON notifications(recipient_id, seq)",
            "CREATE INDEX notifications_unread ON notifications(recipient_id, channel_id) WHERE "
            "read_at IS NULL",
            "CREATE INDEX notifications_server ON notifications(server_id)",
            "CREATE INDEX notifications_channel ON notifications(channel_id)",
            "CREATE INDEX notifications_conversation ON notifications(conversation_id)",
        },
        {
            // Uploads carry more than message files: each session names its
            // purpose, and server media its server. A message takes its
            // files by `message_id`; an icon, background or emoji takes its
            // object by `claimed_at`. Nothing may take an object twice.
            R"(CREATE TABLE uploads_by_purpose (
                object_key TEXT PRIMARY KEY,
                uploader_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                purpose TEXT NOT NULL,
                server_id TEXT REFERENCES servers(id) ON DELETE CASCADE,
                channel_id TEXT REFERENCES channels(id) ON DELETE CASCADE,
                file_name TEXT NOT NULL,
                content_type TEXT NOT NULL,
                max_bytes INTEGER NOT NULL,
                size_bytes INTEGER,
                created_at TEXT NOT NULL,
                expires_at TEXT NOT NULL,
                stored_at TEXT,
                message_id TEXT,
                claimed_at TEXT))",
            "INSERT INTO uploads_by_purpose (object_key, uploader_id, purpose, server_id, "
            "channel_id, file_name, content_type, max_bytes, size_bytes, created_at, expires_at, "
            "stored_at, message_id) SELECT u.object_key, u.uploader_id, 'attachment', c.server_id, "
            "u.channel_id, u.file_name, u.content_type, u.max_bytes, u.size_bytes, u.created_at, "
            "u.expires_at, u.stored_at, u.message_id FROM uploads u "
            "LEFT JOIN channels c ON c.id = u.channel_id",
            "DROP TABLE uploads",
            "ALTER TABLE uploads_by_purpose RENAME TO uploads",
            "CREATE INDEX uploads_uploader ON uploads(uploader_id, created_at)",
            // The stored objects a server shows; their addresses are made
            // from the keys when read, so they follow the service's origin.
            "ALTER TABLE servers ADD COLUMN icon_object_key TEXT",
            "ALTER TABLE servers ADD COLUMN background_object_key TEXT",
            // `expires_at` null: permanent; `max_uses` null: no limit.
            R"(CREATE TABLE invites (
                id TEXT PRIMARY KEY,
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                code TEXT NOT NULL UNIQUE,
                creator_id TEXT REFERENCES users(id) ON DELETE SET NULL,
                expires_at TEXT,
                max_uses INTEGER,
                use_count INTEGER NOT NULL DEFAULT 0,
                created_at TEXT NOT NULL))",
            "CREATE INDEX invites_server ON invites(server_id, created_at)",
            // Names are unique in a server whatever their letter case, so
            // that :Wave: and :wave: never name two pictures.
            R"(CREATE TABLE custom_emojis (
                id TEXT PRIMARY KEY,
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                name TEXT NOT NULL COLLATE NOCASE,
                object_key TEXT NOT NULL UNIQUE,
                is_animated INTEGER NOT NULL,
                creator_id TEXT REFERENCES users(id) ON DELETE SET NULL,
                created_at TEXT NOT NULL,
                UNIQUE (server_id, name)))",
        },
        {
            // Reactions with a server's custom emoji. Such a row keeps the
            // emoji's id in `emoji` too, so that one person reacts once per
            // emoji under the same key; no unicode emoji is that long. The
            // reactions go with their emoji: its picture is no longer
            // served, and nothing else would show them.
            "ALTER TABLE message_reactions ADD COLUMN custom_emoji_id TEXT "
            "REFERENCES custom_emojis(id) ON DELETE CASCADE",
            "ALTER TABLE conversation_message_reactions ADD COLUMN custom_emoji_id TEXT "
            "REFERENCES custom_emojis(id) ON DELETE CASCADE",
            "CREATE INDEX message_reactions_custom ON message_reactions(custom_emoji_id)",
            "CREATE INDEX conversation_message_reactions_custom ON "
            "conversation_message_reactions(custom_emoji_id)",
        },
        {
            // At most one running ban per person and server; lifted ones
            // stay as history. People who are gone keep their bans and
            // entries, shown without a name.
            R"(CREATE TABLE server_bans (
                id TEXT PRIMARY KEY,
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                user_id TEXT NOT NULL,
                actor_id TEXT,
                reason TEXT,
                created_at TEXT NOT NULL,
                lifted_at TEXT))",
            "CREATE UNIQUE INDEX server_bans_active ON server_bans(server_id, user_id) "
            "WHERE lifted_at IS NULL",
            "CREATE INDEX server_bans_server ON server_bans(server_id, created_at)",
            R"(CREATE TABLE moderation_log (
                id TEXT PRIMARY KEY,
                server_id TEXT NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                actor_id TEXT,
                target_id TEXT,
                action_type TEXT NOT NULL,
                reason TEXT,
                created_at TEXT NOT NULL))",
            "CREATE INDEX moderation_log_server ON moderation_log(server_id, created_at)",
        },
    };
    return all;
}

// Work that SQL alone cannot do, run right after the step of that version
// (1-based) inside its transaction.
void backfillSearchText(Database& db) {
    // select() returns a full copy of the result, so the updates below do not disturb a running
    // read; the price is that the text of all channel messages is in memory at once. Rows marked
    // is_deleted are included, since the query has no filter. On a new database the table was
    // created a moment ago by the same migrate() call and is empty, so the loop does nothing.
    // conversation_messages has no search_text column and is not touched.
    for (const auto& row : db.select(QStringLiteral("SELECT id, content FROM messages"))) {
        // Values bind by position: the folded content, row[1], fills the first placeholder and the
        // id, row[0], the second. The id column is UNIQUE and so has an index, which makes each
        // update a lookup rather than a scan. The statement text is the same each time, so it is
        // prepared once and reused. Since this runs only on the way to version 5, a later change
        // to foldForSearch() does not reach rows already stored; it would need a new step with its
        // own follow-up to fold them again.
        db.exec(QStringLiteral("UPDATE messages SET search_text = ? WHERE id = ?"),
                {foldForSearch(row[1].toString()), row[0]});
    }
}

// Keys are the version a step arrives at, not its index in steps(): key 5 belongs to the entry at
// index 4, the one that adds search_text. Most versions have no entry, and migrate() copes with
// that, so a step made of plain SQL needs nothing here. A follow-up calls the current application
// code, so it must keep working against the schema as it stood at its own version, before later
// steps have run.
const QHash<int, std::function<void(Database&)>>& followUps() {
    static const QHash<int, std::function<void(Database&)>> all = {{5, backfillSearchText}};
    return all;
}

} // namespace

// user_version is an integer that SQLite keeps in the database file and leaves to the application.
// It is 0 in a new file, which matches index 0 of steps(), so an empty database needs no special
// case and receives the whole list.
int schemaVersion(Database& db) {
    return db.scalar(QStringLiteral("PRAGMA user_version")).toInt();
}

// A database at version 4 goes through the loop twice: index 4 runs the fifth step and its
// follow-up and stores 5, then index 5 runs the sixth and stores 6. The next call reads 6, finds 6
// < 6 false and changes nothing, so calling this at each start is cheap. If a statement throws,
// the steps before it stay committed and the next call resumes at the failed one. A number above
// the size of the list also skips the loop and leaves the database as it is.
void migrate(Database& db) {
    const int current = schemaVersion(db);
    const auto& all = steps();
    for (int version = current; version < all.size(); ++version) {
        Transaction tx(db);
        // Statements run in the order listed, so an index must come after its table. Each entry
        // holds exactly one statement, because a prepared query takes only one; two joined by a
        // semicolon would fail and stop the migration.
        for (const auto& statement : all.at(version))
            db.exec(statement);
        // value() gives an empty std::function for a version without an entry, and that tests
        // false. The follow-up has to come after the SQL above, since backfillSearchText() writes
        // to a column which that SQL has just added, and before the commit, so that a failure in
        // it also takes the column back.
        if (const auto followUp = followUps().value(version + 1))
            followUp(db);
        // PRAGMA takes no bound parameters; the value is our own loop counter.
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
        // Without this call the destructor would roll the step back. When the caller already has a
        // transaction open, this only lowers the depth, and the steps become final with the
        // caller's own commit.
        tx.commit();
    }
}

} // namespace devservice
