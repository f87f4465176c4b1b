#pragma once

#include <string>

struct sqlite3;

namespace mervo {

// The server database's tables, brought to the newest version in steps. The version reached is
// kept in the file itself (SQLite's user_version), so each step runs once per database however
// many connections open it; a database written by a newer server is refused rather than
// guessed at.
bool MigrateSqlite(sqlite3* db, std::string* error);
// The version MigrateSqlite brings a database to.
int NewestSchemaVersion();

// Opens (or creates) the server database at `path` and migrates it; on failure nullptr, with
// the reason in `error`.
sqlite3* OpenServerDatabase(const std::string& path, std::string* error);

}  // namespace mervo
