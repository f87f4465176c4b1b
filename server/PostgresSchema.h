#pragma once

#include <pqxx/connection>

#include <string>

namespace mervo {

// The PostgreSQL store's tables, brought to the newest version in numbered steps. The version
// reached is kept in the database (table schema_version), and the steps run under an advisory
// lock, so servers starting together over one new database run each step once; a database
// written by a newer server is refused rather than guessed at.
bool MigratePostgres(pqxx::connection& connection, std::string* error);
// The version MigratePostgres brings a database to.
int NewestPostgresSchemaVersion();

}  // namespace mervo
