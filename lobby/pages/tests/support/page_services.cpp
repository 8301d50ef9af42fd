/*
 * Runs the real network interfaces against one scripted local server and reads back what they
 * sent. The constructor moves the process into its own folder, writes a config that points each
 * listed service at that server, signs a member in and then hands the interfaces to the
 * application. Tests trigger requests through the pages, wait with WaitFor() and compare the
 * decoded fields from Rows(). The destructor undoes this in an order that matters, so the object
 * must go before the application does.
 */
#include "support/page_services.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "karvo/text_codec.h"
#include "karvonet/main_interface.h"
#include "karvonet/user_data_interface.h"
#include "lobby/lobby_app.h"
#include "support/kvwin_test_support.h"

namespace lobby::test {
namespace {

int IgnoreResult(void*, int, int, int) { return 0; }

// Decodes in a single pass, so an escaped ampersand followed by lt; stays as text and is not
// decoded again. An ampersand with no semicolon after it ends the decoding, and the rest is copied
// as it stands.
std::string DecodeEntities(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i);
        if (end == std::string::npos) {
            out += text.substr(i);
            break;
        }
        const std::string entity = text.substr(i + 1, end - i - 1);
        // The hex test has to come before the decimal one, which #x41 would pass too. Both #x41
        // and #65 give the letter A.
        if (entity == "amp") out += '&';
        else if (entity == "lt") out += '<';
        else if (entity == "gt") out += '>';
        else if (entity == "quot") out += '"';
        else if (entity.size() > 2 && entity[0] == '#' && entity[1] == 'x')
            out += karvo::WideToUtf8(std::wstring(1, wchar_t(std::stoul(entity.substr(2), nullptr, 16))));
        else if (entity.size() > 1 && entity[0] == '#')
            out += karvo::WideToUtf8(std::wstring(1, wchar_t(std::stoul(entity.substr(1)))));
        i = end;
    }
    return out;
}

}  // namespace

// Reads the fields of the first ITEM as a flat list of names and values. A body without a complete
// ITEM gives an empty map, and a repeated name keeps its last value.
RequestFields ParseRequestFields(const std::string& body) {
    RequestFields fields;
    std::size_t at = body.find("<ITEM>");
    const std::size_t end = body.find("</ITEM>");
    if (at == std::string::npos || end == std::string::npos) return fields;
    // Steps over the six characters of the opening ITEM tag.
    at += 6;
    while (at < end) {
        const std::size_t open = body.find('<', at);
        if (open == std::string::npos || open >= end) break;
        const std::size_t close = body.find('>', open);
        std::string name = body.substr(open + 1, close - open - 1);
        if (!name.empty() && name.back() == '/') {   // an empty field
            name.pop_back();
            fields[name] = "";
            at = close + 1;
            continue;
        }
        const std::string closing = "</" + name + ">";
        const std::size_t valueEnd = body.find(closing, close);
        fields[name] = DecodeEntities(body.substr(close + 1, valueEnd - close - 1));
        at = valueEnd + closing.size();
    }
    return fields;
}

StandInServices::StandInServices(CKarvoMobileApp& app, const std::wstring& userId) : m_app(app) {
    // The current folder belongs to the whole process, so it is kept here for the destructor to
    // restore.
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    std::filesystem::create_directories("Data");
    std::ofstream config("config.ini");
    config << "[serveraddr]\n";
    for (const char* service : {"KMS", "KIS", "KNS", "KPS", "KUS", "KDS", "SCENEKDS", "SUS", "KVS"}) {
        config << service << "Srv_ip = " << server.IP() << "\n" << service << "Srv_port = " << server.Port() << "\n";
    }
    // Closing flushes the addresses to disk before CreateInstance() runs.
    config.close();
    server.ScriptDefault(testing_support::ScriptedAnswer::Packet(0));
    CMainInterface* main = CMainInterface::CreateInstance();
    main->SetCallBackFunc(&IgnoreResult);
    // The member signs in through the login check, which alone gives the narrow user id.
    const std::string rows = "<ROOT><ITEM><SESSIONID>S-1</SESSIONID><USERID>" + karvo::WideToUtf8(userId) +
                             "</USERID><WLAN>127.0.0.1</WLAN></ITEM></ROOT>";
    for (uint16_t login : {1001, 6309}) server.Script(login, testing_support::ScriptedAnswer::Compressed(rows));
    const std::wstring account[5] = {L"member@karvo.example", L"secret", L"", L"1", L"0"};
    main->KisLogCheck(account);
    std::string signedIn;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The login result is polled every 5 ms for up to ten seconds, until the id is the one
    // scripted above.
    while (signedIn != karvo::WideToUtf8(userId) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        main->GetUserIDAnsi(signedIn);
    }
    CUserDataInterface* userData = CUserDataInterface::CreateInstance(main);
    userData->SetCallBackFunc(&IgnoreResult);
    app.Services().main = main;
    app.Services().userData = userData;
}

StandInServices::~StandInServices() {
    // The application's pointers are cleared first, so pages cannot reach released interfaces. The
    // user data interface was created from the main one and goes before it, and the server stops
    // after both its clients. The folder is restored before m_folder, a member, is destroyed.
    m_app.Services() = LobbyServices{};
    CUserDataInterface::ReleaseInstance();
    CMainInterface::ReleaseInstance();
    server.Stop();
    std::filesystem::current_path(m_previousFolder);
}

std::vector<RequestFields> StandInServices::Rows(uint16_t command) const {
    std::vector<RequestFields> rows;
    for (const auto& request : server.RequestsFor(command)) rows.push_back(ParseRequestFields(request.body));
    return rows;
}

// The count is a total for the command, not a number of further requests, and a larger total also
// ends the wait.
bool StandInServices::WaitFor(uint16_t command, std::size_t count, int timeoutMs) const {
    // The window thread keeps answering meanwhile: requests often start from its messages.
    return kvwin::test::PumpUntil([&] { return server.RequestsFor(command).size() >= count; }, timeoutMs);
}

}  // namespace lobby::test
