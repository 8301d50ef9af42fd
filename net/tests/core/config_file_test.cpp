/*
 * Pins down how the configuration reader treats text, files and numbers, and how server addresses
 * are built from it. Text goes through LoadText or Load into a ConfigFile, and GetValue looks a
 * key up within a section. The typed readers ConfigInt, ReadServerAddress, ReadKmsConfig and
 * ReadTimeOutSeconds build on those values. Most tests are tables of small texts, because the odd
 * cases of the format are what existing files may depend on.
 */
#include "core/config_file.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "karvo/testing/temp_folder.h"

namespace {

// Starts from a fresh ConfigFile each time, so no row sees the keys of another. The result of
// LoadText is ignored on purpose: rows whose text yields no value still have to give an empty
// string.
std::string ValueOf(const std::string& text, const std::string& key, const std::string& section = "serveraddr") {
    ConfigFile config;
    config.LoadText(text);
    return config.GetValue(key, section);
}

}  // namespace

TEST(ConfigFile, ReadsLinesAsTheServicesWriteThem) {
    struct Case { const char* text; const char* key; const char* section; const char* value; };
    const Case cases[] = {
        {"[serveraddr]\nKMSSrv_ip = 1.2.3.4  # main\n", "KMSSrv_ip", "serveraddr", "1.2.3.4"},
        {"[serveraddr]\nKMSSrv_ip = 1.2.3.4#main\n", "KMSSrv_ip", "serveraddr", "1.2.3.4#main"},
        {"[serveraddr]\nKMSSrv_ip =\t1.2.3.4\t// remark\n", "KMSSrv_ip", "serveraddr", "1.2.3.4"},
        {"[serveraddr]\r\n  KMSSrv_port\t=  6000 \r\n", "KMSSrv_port", "serveraddr", "6000"},
        {"KMSSrv_ip = 1.1.1.1\n[serveraddr]\n", "KMSSrv_ip", "serveraddr", ""},          // before any section
        {"[ serveraddr ]\nKMSSrv_ip = 1.1.1.1\n", "KMSSrv_ip", "serveraddr", ""},        // blanks belong to the name
        {"[ serveraddr ]\nKMSSrv_ip = 1.1.1.1\n", "KMSSrv_ip", " serveraddr ", "1.1.1.1"},
        {"[serveraddr]\nA = 1\nA = 2\n", "A", "serveraddr", "2"},                          // later wins
        {"[serveraddr]\nA = 1\n[time_out]\nA = 2\n", "A", "serveraddr", "1"},
        {"[serveraddr]\nA = 1\n[time_out]\nA = 2\n", "A", "time_out", "2"},
        {"[serveraddr]\n# A = 1\n", "# A", "serveraddr", "1"},                            // no comment lines
        {"[serveraddr]\nA = a = b\n", "A", "serveraddr", "a = b"},
        {"[serveraddr]\nA =   \n", "A", "serveraddr", ""},
        {"[serveraddr]\n = 5\n", "", "serveraddr", ""},
        {"[serveraddr]\nA 5\n", "A 5", "serveraddr", ""},
        {"x]y[serveraddr\nA = 1\n", "A", "serveraddr", "1"},                              // "]" before "["
        {"x][serveraddr\nA = 1\n", "A", "serveraddr", ""},                               // "[" right after "]"
        {"[]\nA = 1\n", "A", "", ""},                                                     // empty section name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ValueOf(c.text, c.key, c.section), c.value);
    }
}

TEST(ConfigFile, FileWithOnlyASectionCountsAsMissing) {
    ConfigFile config;
    // A section header without any key gives false, the same answer as for a file that does not
    // exist.
    EXPECT_FALSE(config.LoadText("[serveraddr]\n"));
    EXPECT_FALSE(ConfigFile().Load("/nonexistent/config.ini"));
}

TEST(ConfigFile, MalformedLinesNeverThrow) {
    // The first text needs its explicit length, because a literal holding zero bytes would
    // otherwise end at the first of them. The others cover brackets in the wrong order, a very
    // long run without a closing bracket, and bytes that are not valid UTF-8.
    const std::string nasty[] = {std::string("\0\0=\0", 4), "[", "]", "][", "=", "[[[]]]=]", std::string(100000, '['),
                                 "[a]\n\xFF\xFE=\x80\n", "[a]\n=\n=\n"};
    for (const std::string& text : nasty) {
        ConfigFile config;
        EXPECT_NO_THROW(config.LoadText(text));
    }
}

TEST(ConfigInt, ReadsLeadingDigitsOnly) {
    struct Case { const char* text; int value; };
    // Leading blanks and a sign are accepted and reading stops at the first other character, so
    // "+7x" gives 7. A number too large for int gives 0, not the largest int, and cannot be told
    // from text without digits.
    const Case cases[] = {{"6000", 6000}, {"  -12", -12}, {"+7x", 7}, {"", 0}, {"abc", 0}, {"99999999999", 0}};
    for (const Case& c : cases) EXPECT_EQ(ConfigInt(c.text), c.value) << c.text;
}

TEST(ReadServerAddress, NeedsBothKeysWhereTheServiceSaysSo) {
    ConfigFile config;
    config.LoadText("[serveraddr]\nKISSrv_ip = 10.0.0.2\nKISSrv_port = 6002\nSUSSrv_ip = 10.0.0.9\n");
    auto kis = ReadServerAddress(config, "KIS", true);
    ASSERT_TRUE(kis);
    EXPECT_EQ(SockAddrToString(&*kis), "10.0.0.2:6002");
    // The last argument says whether both keys are required. SUS has an address but no port, so it
    // is refused with true and gets port 0 with false.
    EXPECT_FALSE(ReadServerAddress(config, "SUS", true));
    auto sus = ReadServerAddress(config, "SUS", false);
    ASSERT_TRUE(sus);
    EXPECT_EQ(SockAddrToString(&*sus), "10.0.0.9:0");
    auto kvs = ReadServerAddress(config, "KVS", false);
    ASSERT_TRUE(kvs);
    EXPECT_EQ(kvs->sin_addr.s_addr, 0u);
}

TEST(ReadKmsConfig, FollowsTheDnsSwitch) {
    // "no such host" is no host name, so its lookup fails without asking a name server.
    struct Case { const char* text; int dnsKey; const char* kms; };
    // Without the switch the KMSSrv keys are used. With it the domain name goes first, and a
    // failed lookup falls back to the KMSSrv keys. If those are missing too there is no address,
    // yet dnsKey still reports 1.
    const Case cases[] = {
        {"[serveraddr]\nKMSSrv_ip = 10.0.0.1\nKMSSrv_port = 6000\n", 0, "10.0.0.1:6000"},
        {"[serveraddr]\nKARVO_DNS_KEY = 1\nDOMAIN_NAME = localhost\nDOMAIN_PORT = 7000\nKMSSrv_ip = 10.0.0.1\n"
         "KMSSrv_port = 6000\n", 1, "127.0.0.1:7000"},
        {"[serveraddr]\nKARVO_DNS_KEY = 1\nDOMAIN_NAME = no such host\nKMSSrv_ip = 10.0.0.1\n"
         "KMSSrv_port = 6000\n", 1, "10.0.0.1:6000"},
        {"[serveraddr]\nKARVO_DNS_KEY = 1\nDOMAIN_NAME = no such host\n", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigFile config;
        config.LoadText(c.text);
        KmsConfig kms = ReadKmsConfig(config);
        EXPECT_EQ(kms.dnsKey, c.dnsKey);
        if (c.kms) {
            ASSERT_TRUE(kms.kms);
            EXPECT_EQ(SockAddrToString(&*kms.kms), c.kms);
        } else {
            EXPECT_FALSE(kms.kms);
        }
    }
}

TEST(ConfigFile, LoadsFromAFile) {
    auto path = std::filesystem::temp_directory_path() / ("karvo_config_" + std::to_string(::getpid()) + ".ini");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded. The process id in the name keeps parallel runs apart.
    std::ofstream(path) << "[time_out]\r\ns_recv_time_out = 15\r\n";
    ConfigFile config;
    EXPECT_TRUE(LoadServiceConfig(config, path.string()));
    EXPECT_EQ(ReadTimeOutSeconds(config, "s_recv_time_out"), 15);
    // A missing time-out key reads as 0.
    EXPECT_EQ(ReadTimeOutSeconds(config, "s_connect_time_out"), 0);
    std::filesystem::remove(path);
}

TEST(ConfigFile, AFileOfMoreThanAMebibyteCountsAsMissing) {
    TempFolder folder;
    const std::string path = folder.File("config.ini");
    const std::string lines = "[time_out]\ns_recv_time_out = 15\n";
    // Filled up with line ends to exactly 1048576 bytes, which is still accepted. The single byte
    // appended below takes the file over the limit, and then even its valid first lines do not
    // count.
    std::ofstream(path) << lines << std::string(1024 * 1024 - lines.size(), '\n');
    EXPECT_TRUE(ConfigFile().Load(path));
    std::ofstream(path, std::ios::app) << '\n';
    EXPECT_FALSE(ConfigFile().Load(path));
}
