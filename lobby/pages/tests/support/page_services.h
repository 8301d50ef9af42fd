// The lobby's services against one stand-in server on loopback, as the pages reach them
// through the application: the main and user-data interfaces made in a folder of their
// own whose config.ini points every service at the stand-in, with a member signed in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "support/stand_in_server.h"

namespace lobby {
class CKarvoMobileApp;
}

namespace lobby::test {

// One row of a generic request body: field name to its text (UTF-8, entities decoded).
using RequestFields = std::map<std::string, std::string>;

class StandInServices {
public:
    explicit StandInServices(CKarvoMobileApp& app, const std::wstring& userId = L"u42");
    ~StandInServices();

    // The rows of every request of the command that arrived, in order.
    std::vector<RequestFields> Rows(uint16_t command) const;
    // Waits until count requests of the command arrived; false on time-out.
    bool WaitFor(uint16_t command, std::size_t count, int timeoutMs = 5000) const;

    testing_support::StandInServer server;

private:
    CKarvoMobileApp& m_app;
    TempFolder m_folder;
    std::filesystem::path m_previousFolder;
};

// The fields of the first ITEM of a generic XML body.
RequestFields ParseRequestFields(const std::string& body);

}  // namespace lobby::test
