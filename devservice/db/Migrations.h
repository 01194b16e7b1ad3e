#pragma once

namespace devservice {

class Database;

// Brings the schema to the newest version; each step runs once, in order,
// inside its own transaction, and is recorded in PRAGMA user_version.
void migrate(Database& db);
int schemaVersion(Database& db);

} // namespace devservice
