#include "server/PostgresSchema.h"

#include <pqxx/pqxx>

#include <iterator>

namespace mervo {
namespace {

// Any number the other users of the database do not take; the migration's lock.
constexpr long long kMigrationLock = 0x6d6572766f;

// Step N brings a database of version N to version N + 1. Steps are only ever appended.
// Names and texts are kept as the exact bytes the server was given, so they are bytea; what the
// server makes itself (kinds, stored names) is text.
constexpr const char* kSteps[] = {
    // Version 1: users, finished uploads (time in milliseconds since 1970, a video's picture as
    // a stored name) and the forum.
    "CREATE TABLE users (name bytea PRIMARY KEY, salt bytea NOT NULL, "
    "iterations integer NOT NULL, hash bytea NOT NULL);"
    "CREATE TABLE finished_uploads (id bigserial PRIMARY KEY, owner bytea NOT NULL, "
    "kind text NOT NULL, stored_name text NOT NULL UNIQUE, time_ms bigint NOT NULL, "
    "picture text NOT NULL DEFAULT '');"
    "CREATE INDEX finished_uploads_owner ON finished_uploads (owner, id);"
    "CREATE TABLE topics (id bigserial PRIMARY KEY, author bytea NOT NULL, "
    "title bytea NOT NULL, text bytea NOT NULL, time timestamptz NOT NULL DEFAULT now());"
    "CREATE TABLE replies (id bigserial PRIMARY KEY, "
    "topic bigint NOT NULL REFERENCES topics (id), author bytea NOT NULL, "
    "text bytea NOT NULL, time timestamptz NOT NULL DEFAULT now());"
    "CREATE INDEX replies_topic ON replies (topic, id)",
    // Version 2: what each server used to hold in memory, so that servers share it. Client
    // sessions (address in network order, last heard in milliseconds since 1970); web sessions
    // by a digest of their cookie; uploads in progress with one row per received block.
    "CREATE TABLE sessions (name bytea PRIMARY KEY, address bigint NOT NULL, "
    "last_heard_ms bigint NOT NULL);"
    "CREATE INDEX sessions_last_heard ON sessions (last_heard_ms);"
    "CREATE TABLE web_sessions (key text PRIMARY KEY, name bytea NOT NULL, "
    "started_ms bigint NOT NULL);"
    "CREATE INDEX web_sessions_started ON web_sessions (started_ms);"
    "CREATE TABLE uploads_in_progress (id text PRIMARY KEY, owner bytea NOT NULL UNIQUE, "
    "remote_name bytea NOT NULL, stored_name text NOT NULL, block_count integer NOT NULL, "
    "missing integer NOT NULL);"
    "CREATE TABLE upload_blocks (upload_id text NOT NULL "
    "REFERENCES uploads_in_progress (id) ON DELETE CASCADE, idx integer NOT NULL, "
    "PRIMARY KEY (upload_id, idx))",
};
constexpr int kNewestVersion = static_cast<int>(std::size(kSteps));

}  // namespace

int NewestPostgresSchemaVersion() { return kNewestVersion; }

bool MigratePostgres(pqxx::connection& connection, std::string* error) {
  try {
    pqxx::work work(connection);
    work.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    work.exec("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)");
    const auto rows = work.exec("SELECT version FROM schema_version");
    const int version = rows.empty() ? 0 : rows[0][0].as<int>();
    if (version > kNewestVersion) {
      *error = "the database is of version " + std::to_string(version) +
               ", newer than this server knows (" + std::to_string(kNewestVersion) + ")";
      return false;
    }
    for (int step = version; step < kNewestVersion; ++step) work.exec(kSteps[step]);
    if (rows.empty())
      work.exec_params("INSERT INTO schema_version (version) VALUES ($1)", kNewestVersion);
    else
      work.exec_params("UPDATE schema_version SET version = $1", kNewestVersion);
    work.commit();
    return true;
  } catch (const std::exception& failure) {
    *error = failure.what();
    return false;
  }
}

}  // namespace mervo
