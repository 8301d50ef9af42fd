// The database schema: created and migrated step by step by the program itself.
#pragma once

#include "store/database.h"

namespace karvo::service {

// The version this program writes.
int SchemaVersion();

// Brings the file up to SchemaVersion(), each step in a transaction of its own; false
// (logged) when a step fails or the file is newer than this program.
bool MigrateSchema(Database& database);

}  // namespace karvo::service
