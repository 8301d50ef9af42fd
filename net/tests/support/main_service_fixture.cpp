#include "support/main_service_fixture.h"

namespace testing_support {

void MainServiceTest::SetUp() {
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    std::filesystem::create_directories("Data");
    ConfigureServers({"KMS", "KIS", "KNS", "KPS", "KUS", "KDS", "SCENEKDS"});
    CallbackRecorder::Instance().Reset();
}

// The main object goes first, while the server and the recorder it calls back into are still in
// use; the old folder comes back last.
void MainServiceTest::TearDown() {
    m_main.reset();
    m_server.Stop();
    CallbackRecorder::Instance().Reset();
    std::filesystem::current_path(m_previousFolder);
}

// Writes into the current folder, so SetUp changes folder before it calls this.
void MainServiceTest::ConfigureServers(const std::vector<std::string>& servers) {
    WriteConfig(servers, m_server.IP(), m_server.Port());
}

MainNetWork& MainServiceTest::Main() {
    if (!m_main) {
        m_main = std::make_unique<MainNetWork>();
        m_main->SetCallBackFunc(&CallbackRecorder::Callback);
    }
    return *m_main;
}

std::vector<std::string> MainServiceTest::BodiesFor(uint16_t command) const {
    std::vector<std::string> bodies;
    for (const RecordedRequest& request : m_server.RequestsFor(command)) bodies.push_back(request.body);
    return bodies;
}

std::string XmlBody(const std::string& fields) {
    return "<?xml version=\"1.0\"?>\n<ROOT><ITEM>" + fields + "</ITEM></ROOT>\n";
}

}  // namespace testing_support
