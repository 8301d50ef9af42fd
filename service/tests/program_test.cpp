// The program itself: the member "demo" and its password shown once at the first start,
// members added from the command line, and the programs' files pointed at the service
// without losing what else they hold.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/local_service.h"
#include "karvo/testing/run_process.h"
#include "karvo/testing/temp_folder.h"
#include "support/net_client.h"
#include "support/service_process.h"

namespace service_testing {
namespace {

namespace fs = std::filesystem;

// Runs the program with the password on its standard input (a pipe, as a script has).
int AddMember(const fs::path& data, const std::string& name, const std::string& password, const TempFolder& scratch) {
    const std::string input = scratch.File("password.txt");
    std::ofstream(input) << password << "\n";
    const std::string command = std::string("exec '") + KARVO_LOCAL_SERVICE + "' --add-member " + name + " --data '" +
                                data.string() + "' < '" + input + "'";
    std::optional<karvo::testing::ProcessResult> result = karvo::testing::RunProcess({"/bin/sh", "-c", command});
    return result ? result->exitCode : -1;
}

TEST(LocalServiceProgram, TheFirstMembersPasswordIsShownOnceAndMembersAreAddedByName) {
    TempFolder data, program, scratch;
    const fs::path previous = fs::current_path();
    fs::current_path(program.Path());
    struct Back {
        fs::path folder;
        ~Back() { fs::current_path(folder); }
    } back{previous};

    // What the member set before stays beside what the service writes.
    std::ofstream("config.ini") << "[time_out]\ns_recv_time_out=7\n";
    std::ofstream("update.cfg") << "list *old*\nfiles *old*\nclient *old*\nadvert *https://example.org/*\n";

    ServiceProcess service(data.Path(), program.Path());
    ASSERT_TRUE(service.Start()) << service.Output();
    std::smatch match;
    const std::string output = service.Output();
    ASSERT_TRUE(std::regex_search(output, match, std::regex("\"demo\" has the password ([0-9a-f]+)")));
    const std::string password = match[1];
    EXPECT_EQ(FileText(data.Path() / "service.log").find(password), std::string::npos);

    const std::string config = FileText("config.ini");
    EXPECT_NE(config.find("s_recv_time_out=7"), std::string::npos);
    EXPECT_NE(config.find("KARVO_DNS_KEY=0"), std::string::npos);
    const std::string updater = FileText("update.cfg");
    EXPECT_NE(updater.find("/version.asp*"), std::string::npos);
    EXPECT_NE(updater.find("advert *https://example.org/*"), std::string::npos);
    EXPECT_NE(FileText("Data/SystemConfg.ini").find("strAccountServer=http://127.0.0.1:"), std::string::npos);

    {
        NetClient demo;
        EXPECT_EQ(demo.LogIn("demo", password), 0);
    }
    // A second service on the same data folder does not start.
    karvo::service::ServiceOptions second;
    second.dataFolder = data.Path();
    second.quiet = true;
    std::string error;
    EXPECT_FALSE(karvo::service::LocalService::Start(second, error));
    EXPECT_NE(error.find("another service runs"), std::string::npos);
    EXPECT_EQ(AddMember(data.Path(), "carol", "carol-sings", scratch), 0);
    EXPECT_NE(AddMember(data.Path(), "carol", "again-carol", scratch), 0);   // the name is taken
    EXPECT_NE(AddMember(data.Path(), "dave", "short", scratch), 0);          // too short a password
    EXPECT_NE(AddMember(data.Path(), "../dave", "dave-sings", scratch), 0);  // not a member name
    {
        NetClient carol;
        EXPECT_EQ(carol.LogIn("carol", "carol-sings"), 0);
    }

    ASSERT_EQ(service.End(SIGTERM), 0);
    ASSERT_TRUE(service.Start()) << service.Output();
    EXPECT_EQ(service.Output().find("password"), std::string::npos);
    NetClient demo;
    EXPECT_EQ(demo.LogIn("demo", password), 0);
}

}  // namespace
}  // namespace service_testing
