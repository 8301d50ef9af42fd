// The lobby's dialog templates, in place of its resource file: the few template controls
// its windows keep beside what their UI definitions make.
#pragma once

namespace lobby {

// Registers them with the window layer; calling it again does nothing new.
void RegisterLobbyTemplates();

}  // namespace lobby
