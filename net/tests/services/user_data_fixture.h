// A user-data service bound to a main object whose servers are the stand-in, in a
// fresh current folder, with the secret key file kept in that folder too.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <any>
#include <chrono>
#include <thread>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_doc.h"
#include "karvonet/account_records.h"
#include "main/parse_packet_impl.h"
#include "services/user_data_base.h"
#include "support/main_service_fixture.h"
#include "karvo/testing/temp_folder.h"

namespace testing_support {

// What a record set carried during its callback.
struct RecordSetCopy {
    XmlRowSet rows;
    int first = 0, second = 0, third = 0;
};

// Copies the data of every user-data event inside the call.
inline std::any DecodeUserData(void* data, int count, int event, int) {
    if (!data) return {};
    switch (event) {
        case 6305: return *static_cast<std::vector<UserSpecialInfo>*>(data);
        case 2593: return *static_cast<std::vector<FourWStringRecord>*>(data);
        case 2530: return *static_cast<std::string*>(data);
        case 2531: {
            // Whole head image record: both length words and what they announce.
            const char* bytes = static_cast<const char*>(data);
            uint32_t nameLength = 0, imageLength = 0;
            std::memcpy(&nameLength, bytes, 4);
            std::memcpy(&imageLength, bytes + 4 + nameLength, 4);
            (void)count;
            return std::string(bytes, 8 + nameLength + imageLength);
        }
        default: {
            auto* records = CParsePacket::FromInterface(static_cast<ICParsePacket*>(data));
            RecordSetCopy copy;
            copy.rows = records->ReceivedRows();
            records->GetListHeader(&copy.first, &copy.second, &copy.third);
            return copy;
        }
    }
}

class UserDataTest : public MainServiceTest {
protected:
    void SetUp() override {
        MainServiceTest::SetUp();
        setenv("XDG_CONFIG_HOME", (m_folder.Path() / "config").c_str(), 1);
        Calls().SetDecoder(&DecodeUserData);
    }
    void TearDown() override {
        m_service.reset();
        MainServiceTest::TearDown();
    }

    // Signs the account in on the main object (without a request).
    void SignIn(const std::wstring& account, const std::string& session = "S-1", const std::wstring& userId = L"u-1") {
        Main().StoreLoginCheck(account, L"6", L"0", L"pw", L"");
        Main().StoreLoginReply(session, userId, std::string(userId.begin(), userId.end()), "");
    }

    // The service, attached to the main object (which loads the cache) on first use.
    CUserDataBase& Service() {
        if (!m_service) {
            m_service = std::make_unique<CUserDataBase>();
            m_service->AttachOwner(static_cast<CMainInterface*>(&Main()));
            m_service->SetCallBackFunc(&CallbackRecorder::Callback);
        }
        return *m_service;
    }

    // Waits until every request thread of the service has ended.
    bool WaitIdle() {
        for (int i = 0; i < 500; ++i) {
            if (Service().RunningRequestCount() == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Starts over with a new service and no recorded calls.
    void Restart() {
        m_service.reset();
        Calls().Reset();
        Calls().SetDecoder(&DecodeUserData);
    }

    static void WriteFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // A field of the cache file as stored: the first element `field` under the first
    // `section` of the entry whose STR is account.
    static std::string CachedField(const std::string& account, const std::string& section, const std::string& field) {
        XmlDoc doc = XmlDoc::LoadFile(CUserDataBase::kCachePath);
        for (xmlNode* entry : XmlChildElements(xmlDocGetRootElement(doc.Get()))) {
            xmlChar* str = xmlGetProp(entry, reinterpret_cast<const xmlChar*>("STR"));
            const bool match = str && account == reinterpret_cast<const char*>(str);
            xmlFree(str);
            if (!match) continue;
            for (xmlNode* part : XmlChildElements(entry)) {
                if (XmlNodeName(part) != section) continue;
                return field.empty() ? XmlNodeText(part) : XmlFindChildText(XmlChildElements(part), field.c_str());
            }
        }
        return "<none>";
    }
    static int EntryCount() {
        XmlDoc doc = XmlDoc::LoadFile(CUserDataBase::kCachePath);
        int count = 0;
        for (xmlNode* entry : XmlChildElements(xmlDocGetRootElement(doc.Get()))) count += XmlNodeName(entry) == "USERID";
        return count;
    }

    std::unique_ptr<CUserDataBase> m_service;
};

// A cache file with two members: alice's and bob's values differ in every section that
// the tests read.
inline std::string TwoMemberCache() {
    auto entry = [](const std::string& name, const std::string& nick) {
        return "<USERID STR=\"" + name + "\"><HEADIMG><PATH/></HEADIMG>"
               "<SPECIALINFO><GOLDMIC>1</GOLDMIC><LEVEL>" + nick + "-level</LEVEL><SINGC>7</SINGC>"
               "<SECRETKEY></SECRETKEY><NICKNAME>" + nick + "</NICKNAME><HEART/><VOTECOUNT>3</VOTECOUNT>"
               "<UPLOADVIDEOCOUNT/><ISCURRENCY/></SPECIALINFO>"
               "<KOIPINFO><IS_NICKNAME>" + nick + "-flag</IS_NICKNAME><IS_HEIGHT>h-" + nick +
               "</IS_HEIGHT><IS_INDUSTRY>i</IS_INDUSTRY><IS_HEIGHT/></KOIPINFO>"
               "<FRENDSTEAMS><FRENDSTEAM><TYPEID>1</TYPEID><TYPENAME>" + nick + "-team</TYPENAME><UID>9</UID>"
               "</FRENDSTEAM></FRENDSTEAMS><FRENDSINFOS/>"
               "<ISGOLDMIC>" + (nick == "Bob" ? "1" : "") + "</ISGOLDMIC>"
               "<USERINFO><NICKNAME>" + nick + "</NICKNAME><SIGNNAME>sig-" + nick + "</SIGNNAME></USERINFO>"
               "<CURRENTFRENDS/><NOTDEALMSG><SPACEC>1</SPACEC><MSGC>2</MSGC><MISSCALLC>3</MISSCALLC>"
               "<SYSMSGC>4</SYSMSGC></NOTDEALMSG></USERID>";
    };
    return "<?xml version=\"1.0\"?>\n<ROOT>" + entry("alice", "Alice") + entry("bob", "Bob") +
           "<ENTERNETADRR><ADRRTEAM><HTTPNO>1</HTTPNO><HTTPNAME>home</HTTPNAME><HTTPURL>http://h</HTTPURL>"
           "<DEVTYPE>6</DEVTYPE></ADRRTEAM></ENTERNETADRR></ROOT>\n";
}

// The reply body of rows: ROOT holding one ITEM per row, compressed.
inline std::string ItemsXml(const std::vector<std::string>& rows) {
    std::string xml = "<?xml version=\"1.0\"?><ROOT>";
    for (const std::string& row : rows) xml += "<ITEM>" + row + "</ITEM>";
    return xml + "</ROOT>";
}

}  // namespace testing_support
