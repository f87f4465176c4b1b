/*
 * Builds the PostgreSQL store when the options choose it, otherwise a SQLite store over the
 * database and forum paths.
 */
#include "server/MakeStore.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace mervo {

std::unique_ptr<Store> MakeStore(const ServerOptions& options) {
  if (options.store.kind == StoreChoice::Kind::kPostgres)
    return std::make_unique<PostgresStore>(options.store.location);
  return std::make_unique<SqliteStore>(options.DatabasePath(), options.ForumPath());
}

}  // namespace mervo
