// A main-service object in a fresh current folder whose config.ini points every
// server at one stand-in server on loopback, with its callback recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "main/main_net_work.h"
#include "support/callback_recorder.h"
#include "support/stand_in_server.h"
#include "karvo/testing/temp_folder.h"

namespace testing_support {

class MainServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the main object after the test adjusted config.ini.
    MainNetWork& Main();
    // Replaces config.ini by one naming only these servers.
    void ConfigureServers(const std::vector<std::string>& servers);

    CallbackRecorder& Calls() { return CallbackRecorder::Instance(); }
    // The bodies the stand-in received for a command, as text.
    std::vector<std::string> BodiesFor(uint16_t command) const;

    StandInServer m_server;
    TempFolder m_folder;
    std::filesystem::path m_previousFolder;
    std::unique_ptr<MainNetWork> m_main;
};

// The standard request body of the given fields: the declaration, then ROOT/ITEM.
std::string XmlBody(const std::string& fields);

}  // namespace testing_support
