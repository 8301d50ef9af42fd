// The handlers of each port, added to its command table. Each family's answers live in
// a file of their own; commands no family adds get the table's "not served" answer.
#pragma once

#include "app/service_context.h"
#include "core/command_table.h"

namespace karvo::service {

// The main, login and pay services (one table serves the three ports).
void AddServerListHandlers(CommandTable& table, ServiceContext& context);
void AddAccountHandlers(CommandTable& table, ServiceContext& context);
void AddProfileHandlers(CommandTable& table, ServiceContext& context);
void AddChargeHandlers(CommandTable& table, ServiceContext& context);
void AddSongBookHandlers(CommandTable& table, ServiceContext& context);
void AddAlbumHandlers(CommandTable& table, ServiceContext& context);
void AddHeadImageHandlers(CommandTable& table, ServiceContext& context);

void AddSongHandlers(CommandTable& table, ServiceContext& context);
void AddSceneHandlers(CommandTable& table, ServiceContext& context);
void AddUploadHandlers(CommandTable& table, ServiceContext& context);
void AddRoomHandlers(CommandTable& table, ServiceContext& context);
void AddUpdateHandlers(CommandTable& table, ServiceContext& context);

}  // namespace karvo::service
