/*
 * Signs small programs, changes them or their keys in various ways, and checks what verification
 * says of each. A signed program carries a trailer at its end, the signature followed by a marker,
 * and is trusted when a key in the trusted folder verifies it. Keys are made first, then programs
 * are signed, then checked. The last tests cut a file while it is being checked, and compare the
 * signing tool with plain openssl.
 */
#include "core/setup_signature.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include "core/updater_folder.h"
#include "support/updater_fixture.h"

// POSIX leaves this declaration to the program; the started tools get the test's own environment
// through it.
extern char** environ;

namespace {

using namespace testing_support;
using updater::SignatureCheck;
using updater::TrustedKeys;

// Runs a program with arguments (no shell) and returns its exit status; -1 when it could not run.
int RunProgram(std::vector<std::string> arguments) {
    // The pointers lead into the strings of arguments, which must stay unchanged until the program
    // is started. The list ends with a null pointer, as posix_spawnp requires.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid;
    // A name without a slash, such as openssl, is looked up in PATH. Failure is the returned error
    // number, not -1.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SetupSignatureTest : public UpdaterFolderTest {
protected:
    SignatureCheck Check(const std::string& relative) {
        // The keys are loaded anew for each check, so a test can change the key folder between two
        // of them.
        return TrustedKeys::Load(m_paths.TrustedKeyFolder()).Verify(m_temp.Path() / relative);
    }
};

TEST_F(SetupSignatureTest, TrustsOnlyAnUnchangedProgramSignedByATrustedKey) {
    TestSigner trusted = TrustNewSigner();
    trusted.WriteSignedScript(m_temp.Path() / "signed.exe");

    std::filesystem::copy_file(m_temp.Path() / "signed.exe", m_temp.Path() / "tampered.exe");
    {
        // Opened for reading and writing, so the file is not emptied: one byte changes and the
        // trailer stays. The result is therefore a bad signature, not a missing trailer.
        std::fstream file(m_temp.Path() / "tampered.exe", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(12);
        file.put('X');
    }
    WriteScript(m_temp.Path() / "unsigned.exe");
    // The marker alone, with no room for a signature before it, does not count as a trailer.
    WriteFile("short.exe", "KVSIG001");

    TestSigner stranger{m_keys.Path() / "stranger.key.pem"};
    std::string reason;
    // The stranger's public key stays out of the trusted folder, so a well-formed signature finds
    // no key to match.
    ASSERT_TRUE(updater::GenerateSigningKey(stranger.privateKey, m_keys.Path() / "stranger.pub.pem", reason));
    stranger.WriteSignedScript(m_temp.Path() / "other-signer.exe");

    EXPECT_EQ(Check("signed.exe"), SignatureCheck::Trusted);
    EXPECT_EQ(Check("tampered.exe"), SignatureCheck::BadSignature);
    EXPECT_EQ(Check("unsigned.exe"), SignatureCheck::NoTrailer);
    EXPECT_EQ(Check("short.exe"), SignatureCheck::NoTrailer);
    EXPECT_EQ(Check("other-signer.exe"), SignatureCheck::BadSignature);
    EXPECT_EQ(Check("missing.exe"), SignatureCheck::Unreadable);

    std::string again;
    // Signing a signed program again is refused and leaves it as it was.
    EXPECT_FALSE(updater::SignSetupProgram(m_temp.Path() / "signed.exe", trusted.privateKey, again));
    EXPECT_EQ(Check("signed.exe"), SignatureCheck::Trusted);

    // A second trusted key does not stop the first from verifying; a folder without keys trusts nothing.
    TrustNewSigner("second");
    EXPECT_EQ(Check("signed.exe"), SignatureCheck::Trusted);
    std::filesystem::remove_all(m_paths.TrustedKeyFolder());
    // A key file that cannot be read as a key counts as none, and the result names the missing key
    // rather than the signature.
    WriteFile("ini/update-keys/not-a-key.pem", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
    EXPECT_EQ(Check("signed.exe"), SignatureCheck::NoTrustedKey);
}

TEST_F(SetupSignatureTest, AProgramCutShortWhileItIsCheckedIsRefusedNotACrash) {
    // Large enough that each check takes a while; a writer cuts it and writes it again
    // all the time. A check that mapped the file would fault on the cut pages.
    TestSigner trusted = TrustNewSigner();
    const std::filesystem::path program = m_temp.Path() / "big.exe";
    WriteFile("big.exe", "#!/bin/sh\nexit 0\n" + std::string(8 << 20, '#'));
    std::string reason;
    ASSERT_TRUE(updater::SignSetupProgram(program, trusted.privateKey, reason)) << reason;
    // Read after signing, so the size used below includes the trailer.
    const std::string whole = FileText(program);
    std::atomic<bool> stop{false};
    std::thread cutter([&] {
        while (!stop) {
            std::filesystem::resize_file(program, 100);
            // Growing the file again fills it with zeros, so the trailer is gone after the first
            // cut. Trusted can come only from a check that read what it needed before that.
            std::filesystem::resize_file(program, whole.size());
        }
    });
    std::set<SignatureCheck> seen;
    for (int i = 0; i < 40; ++i) seen.insert(Check("big.exe"));
    stop = true;
    // Joined before the results are judged, so the file is no longer being changed when the
    // fixture clears its folder.
    cutter.join();
    for (SignatureCheck check : seen) {
        // The file exists throughout and the key is left alone, so neither an unreadable file nor
        // a missing key is an acceptable answer.
        EXPECT_TRUE(check == SignatureCheck::Trusted || check == SignatureCheck::NoTrailer ||
                    check == SignatureCheck::BadSignature) << updater::DescribeSignatureCheck(check);
    }
}

TEST_F(SetupSignatureTest, TheSigningToolAndPlainOpensslMakeTheSameTrailer) {
    // The tool is expected beside the test's own executable.
    std::string kvsign = (updater::ExecutableFolder() / "kvsign").string();
    std::string privateKey = (m_keys.Path() / "publisher.key.pem").string();
    std::string keyFolder = m_paths.TrustedKeyFolder().string();
    std::filesystem::create_directories(keyFolder);
    ASSERT_EQ(RunProgram({kvsign, "keygen", privateKey, keyFolder + "/publisher.pem"}), 0);
    EXPECT_NE(RunProgram({kvsign, "keygen", privateKey, keyFolder + "/again.pem"}), 0);   // never overwrites a key

    WriteScript(m_temp.Path() / "tool.exe");
    EXPECT_EQ(RunProgram({kvsign, "sign", privateKey, m_temp.File("tool.exe")}), 0);
    EXPECT_EQ(RunProgram({kvsign, "verify", keyFolder, m_temp.File("tool.exe")}), 0);
    EXPECT_EQ(Check("tool.exe"), SignatureCheck::Trusted);

    // The route without the tool, as the README gives it.
    WriteScript(m_temp.Path() / "plain.exe");
    std::string plain = m_temp.File("plain.exe");
    // With -rawin openssl takes the program's bytes themselves as the message, not a digest made
    // beforehand.
    ASSERT_EQ(RunProgram({"openssl", "pkeyutl", "-sign", "-inkey", privateKey, "-rawin", "-in", plain, "-out", plain + ".sig"}), 0);
    // The signature was made before this, so it covers the program without its trailer. The stream
    // is a temporary, closed at the end of the statement, so the check below sees all the bytes.
    std::ofstream(plain, std::ios::app | std::ios::binary) << FileText(plain + ".sig") << "KVSIG001";
    EXPECT_EQ(Check("plain.exe"), SignatureCheck::Trusted);

    WriteScript(m_temp.Path() / "unsigned.exe");
    EXPECT_NE(RunProgram({kvsign, "verify", keyFolder, m_temp.File("unsigned.exe")}), 0);
}

}  // namespace
