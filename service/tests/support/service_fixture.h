// A service of its own for each test: a fresh data folder with the demo songs, members
// "alice" and "bob", and a program folder (the current folder while the test runs)
// whose config.ini points the real network library at the service's ports.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/local_service.h"
#include "karvo/testing/temp_folder.h"

namespace service_testing {

inline constexpr const char* kAlicePassword = "alice-sings";
inline constexpr const char* kBobPassword = "bob-sings-too";

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts (again) on the same data folder; a restart takes the ports of the last run.
    void StartService();
    void StopService();

    karvo::service::LocalService& Service() { return *m_service; }
    const std::filesystem::path& DataFolder() const { return m_data.Path(); }
    const std::filesystem::path& ProgramFolder() const { return m_program.Path(); }
    int64_t MemberId(const std::string& name);

    TempFolder m_data;
    TempFolder m_program;
    std::unique_ptr<karvo::service::LocalService> m_service;
    int m_requestSeconds = 0;   // the ports' own when 0
    std::filesystem::path m_previousFolder;
};

// The demo songs the build packs, with their catalogue settings.
std::filesystem::path DemoSongs();

}  // namespace service_testing
