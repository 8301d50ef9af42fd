// Points the programs of a program folder at the service: the network library's
// config.ini (section serveraddr), the updater's update.cfg, and the account page's
// address in Data/SystemConfg.ini. Other settings in those files stay as they are.
#pragma once

#include <filesystem>
#include <string>

#include "app/service_context.h"

namespace karvo::service {

bool WriteProgramFiles(const std::filesystem::path& programFolder, const ServicePorts& ports, std::string& error);

// The three files one by one (tests point a program folder at a service with them).
bool WriteNetworkConfig(const std::filesystem::path& file, const ServicePorts& ports);
bool WriteUpdaterConfig(const std::filesystem::path& file, const ServicePorts& ports);
bool WriteAccountServer(const std::filesystem::path& file, const ServicePorts& ports);

}  // namespace karvo::service
