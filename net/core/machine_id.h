// The machine id: the first network adapter's hardware address as "XX:XX:XX:XX:XX:XX",
// sent by the services as the machine number. Read anew on every call.
#pragma once

#include <string>

// Fills out (a zeroed buffer of at least 18 bytes) with the machine id when it can be
// read; returns 0 in every case. When adapters exist but none can be read, writes
// "Failed to get MAC address!" into "1.txt" in the current folder.
int GetMacAddress(char* out);

// The machine id, or an empty text when it cannot be read.
std::string GetID();

// The text of the adapter with the given number (0 = first); false when there is none.
bool GetAdapterMacText(std::string& out, int lanaNumber);
