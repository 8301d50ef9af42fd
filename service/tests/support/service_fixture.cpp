/*
 * Gives each test a running service on a temporary data folder and moves the process into a
 * temporary program folder while the test runs. SetUp() adds the members before the first start
 * and changes folder only once the service is up. TearDown() goes back first and then stops the
 * service; it also runs when SetUp() failed part-way.
 */
#include "support/service_fixture.h"

#include "app/program_files.h"
#include "core/service_log.h"

namespace service_testing {

std::filesystem::path DemoSongs() { return KARVO_DEMO_SONGS_DIR; }

void ServiceTest::SetUp() {
    std::string error;
    ASSERT_TRUE(karvo::service::LocalService::AddMember(m_data.Path(), "alice", kAlicePassword, error)) << error;
    ASSERT_TRUE(karvo::service::LocalService::AddMember(m_data.Path(), "bob", kBobPassword, error)) << error;
    StartService();
    // A fatal assertion inside StartService() leaves only that function, so SetUp() has to check
    // for itself.
    ASSERT_TRUE(m_service);
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_program.Path());
    std::filesystem::create_directories("Data");
}

void ServiceTest::TearDown() {
    // Still empty when SetUp() ended before it changed folder.
    if (!m_previousFolder.empty()) std::filesystem::current_path(m_previousFolder);
    StopService();
}

void ServiceTest::StartService() {
    karvo::service::ServiceOptions options;
    options.dataFolder = m_data.Path();
    options.songFolders = {DemoSongs()};
    options.scanSeconds = 0;
    options.quiet = true;
    options.requestSeconds = m_requestSeconds;
    std::string error;
    m_service = karvo::service::LocalService::Start(options, error);
    ASSERT_TRUE(m_service) << error;
    ASSERT_TRUE(karvo::service::WriteProgramFiles(m_program.Path(), m_service->Ports(), error)) << error;
}

void ServiceTest::StopService() {
    if (m_service) m_service->Stop();
    m_service.reset();
}

int64_t ServiceTest::MemberId(const std::string& name) { return m_service->Members().MemberId(name).value_or(0); }

}  // namespace service_testing
