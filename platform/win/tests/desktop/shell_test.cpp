// Web addresses and programs started without a shell: what reaches the started program
// is exactly one argument, whatever characters it holds, and anything but http and https
// is refused before anything starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "karvo/text_codec.h"
#include "kvwin/shell.h"

namespace {

namespace fs = std::filesystem;

// A folder with a stand-in opener and a stand-in program, each writing its folder and its
// arguments (one a line) to a file of its own, written whole and then renamed.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvwin-shell-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        const std::string body = "#!/bin/sh\n"
                                 "out=\"$0.out\"\n"
                                 "{ pwd; printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.tmp\"\n"
                                 "mv \"$out.tmp\" \"$out\"\n";
        for (const char* name : {"xdg-open", "program"}) {
            std::ofstream(folder / name) << body;
            ::chmod((folder / name).c_str(), 0700);
        }
        // A program that also keeps what it read on its standard input.
        std::ofstream(folder / "reader") << "#!/bin/sh\n"
                                            "cat > \"$0.in\"\n"
                                         << body.substr(body.find('\n') + 1);
        ::chmod((folder / "reader").c_str(), 0700);
        std::ofstream(folder / "document.txt") << "text";
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (folder.string() + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(folder);
    }

    // What the stand-in wrote, or "" when it did not run within twenty seconds (a loaded
    // machine may be slow to start it).
    std::string Output(const char* name) {
        const fs::path out = folder / (std::string(name) + ".out");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        fs::remove(out);
        return text.str();
    }
    bool Ran(const char* name) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return fs::exists(folder / (std::string(name) + ".out"));
    }

    static std::string FileText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
    std::string savedPath;
};

TEST_F(ShellTest, AWebAddressReachesTheOpenerAsOneArgumentUntouched) {
    const wchar_t* address = L"https://www.example.com/share?u=1&t=歌;touch${IFS}x|`id`$(id)'\"";
    ASSERT_TRUE(kvwin::OpenWebAddress(address));
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(Output("xdg-open"), cwd + "\n1\n" + karvo::WideToUtf8(address) + "\n");
    EXPECT_FALSE(fs::exists(folder / "x"));

    const HINSTANCE opened = ShellExecute(nullptr, L"open", L"HTTP://example.com/a", nullptr, nullptr, 1);
    EXPECT_GT(reinterpret_cast<INT_PTR>(opened), 32);
    EXPECT_EQ(Output("xdg-open"), cwd + "\n1\nHTTP://example.com/a\n");
}

TEST_F(ShellTest, RefusesEverythingButHttpAndHttps) {
    const wchar_t* refused[] = {
        L"",
        L"http://",
        L"https:///etc/passwd",
        L"http://host/a b",
        L"http://host/\nsecond",
        L"-http://host",
        L" http://host",
        L"file:///etc/passwd",
        L"ftp://host/file",
        L"javascript:alert(1)",
        L"mailto:someone@example.com",
        L"www.example.com",
    };
    for (const wchar_t* address : refused) {
        SCOPED_TRACE(karvo::WideToUtf8(address));
        EXPECT_FALSE(kvwin::OpenWebAddress(address));
    }
    EXPECT_FALSE(kvwin::OpenWebAddress(nullptr));
    const struct {
        const wchar_t* verb;
        const wchar_t* file;
        INT_PTR code;
    } shell[] = {
        {L"open", L"file:///etc/passwd", SE_ERR_ACCESSDENIED},
        {nullptr, L"javascript:alert(1)", SE_ERR_ACCESSDENIED},
        {L"open", L"mailto:someone@example.com", SE_ERR_ACCESSDENIED},
        {L"edit", L"http://example.com/", SE_ERR_NOASSOC},
        {L"open", nullptr, SE_ERR_FNF},
        {L"open", L"/nonexistent/program", SE_ERR_FNF},
    };
    for (const auto& c : shell) {
        SCOPED_TRACE(c.file ? karvo::WideToUtf8(c.file) : "null");
        EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecute(nullptr, c.verb, c.file, nullptr, nullptr, 1)), c.code);
    }
    // A document is not a program, and nothing opens documents.
    const std::wstring document = (folder / "document.txt").wstring();
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecute(nullptr, L"open", document.c_str(), nullptr, nullptr, 1)), SE_ERR_NOASSOC);
    EXPECT_FALSE(Ran("xdg-open"));
}

TEST_F(ShellTest, AProgramStartsWithItsParametersAsOneArgumentInItsFolder) {
    const std::wstring program = (folder / "program").wstring();
    const wchar_t* parameters = L"<Params>\n    <Param Name=\"userID\" Value=\"a b;$(id)\" />\n</Params>";
    const HINSTANCE started = ShellExecute(nullptr, L"open", program.c_str(), parameters, nullptr, 1);
    EXPECT_GT(reinterpret_cast<INT_PTR>(started), 32);
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(Output("program"), cwd + "\n1\n" + karvo::WideToUtf8(parameters) + "\n");

    ASSERT_TRUE(kvwin::StartProgram(program.c_str(), L"", L"/"));
    EXPECT_EQ(Output("program"), "/\n0\n");

    // A bare name is the current folder's file, never one found on the PATH.
    EXPECT_FALSE(kvwin::StartProgram(L"program"));
    EXPECT_FALSE(kvwin::StartProgram(L""));
    EXPECT_FALSE(kvwin::StartProgram(L"/nonexistent/program"));
    const fs::path saved = fs::current_path();
    fs::current_path(folder);
    EXPECT_TRUE(kvwin::StartProgram(L"program", nullptr, L"/"));
    fs::current_path(saved);
    EXPECT_EQ(Output("program"), "/\n0\n");
}

TEST_F(ShellTest, AProgramReadsItsInputWholeFromItsStandardInputAndSeesNoneOfItOnItsCommandLine) {
    const std::wstring program = (folder / "reader").wstring();
    // Larger than a pipe holds by default, so the pipe must grow before the program starts.
    std::string input = "<Set>\n    <Param Name=\"SecretKey\" Value=\"k&amp;\xE4\xB8\xAD\" />\n</Set>\n";
    input += std::string(70000 - input.size(), 'x');
    ASSERT_TRUE(kvwin::StartProgramWithInput(program.c_str(), L"--launch-params-stdin", input, L"/"));
    EXPECT_EQ(Output("reader"), "/\n1\n--launch-params-stdin\n");
    EXPECT_EQ(FileText(folder / "reader.in"), input);

    // Empty input: the program meets the end of its input at once.
    ASSERT_TRUE(kvwin::StartProgramWithInput(program.c_str(), L"", "", nullptr));
    EXPECT_EQ(Output("reader"), fs::current_path().string() + "\n0\n");
    EXPECT_EQ(FileText(folder / "reader.in"), "");

    EXPECT_FALSE(kvwin::StartProgramWithInput(L"/nonexistent/program", L"--launch-params-stdin", "text"));
    EXPECT_FALSE(kvwin::StartProgramWithInput(L"", L"", "text"));
}

TEST_F(ShellTest, AProgramStartedFromAnOpenFileIsTheFileThatWasOpened) {
    // Each script writes its folder, its argument and whether it got a stray descriptor.
    const int stray = ::open("/dev/null", O_RDONLY);   // no close-on-exec
    ASSERT_GT(stray, 3);
    auto script = [&](const char* name) {
        const std::string out = (folder / name).string() + ".out";
        std::ofstream(folder / name) << "#!/bin/sh\n{ pwd; printf '%s\\n' \"$1\"; [ -e /proc/$$/fd/" << stray
                                     << " ] && echo stray; } > '" << out << ".tmp'\nmv '" << out << ".tmp' '" << out << "'\n";
        ::chmod((folder / name).c_str(), 0700);
    };
    script("opened");
    const int program = ::open((folder / "opened").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(program, 0);
    // Its name now belongs to another program.
    script("swapped");
    fs::rename(folder / "swapped", folder / "opened");

    EXPECT_TRUE(kvwin::StartProgramFile(program, L"opened", L"a b;$(id)", L"/"));
    EXPECT_EQ(Output("opened"), "/\na b;$(id)\n");
    EXPECT_FALSE(Ran("swapped"));
    EXPECT_FALSE(kvwin::StartProgramFile(-1, L"none"));
    ::close(program);
    ::close(stray);
}

}  // namespace
