// kvsign: signs set-up programs for the updater and checks signed ones.
//   kvsign keygen PRIVATE.pem PUBLIC.pem    a new Ed25519 key pair (neither file may exist)
//   kvsign sign PRIVATE.pem FILE...         appends the signature trailer to each file
//   kvsign verify KEYS FILE...              KEYS: a folder of trusted public keys (*.pem)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/setup_signature.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: kvsign keygen PRIVATE.pem PUBLIC.pem\n"
                 "       kvsign sign PRIVATE.pem FILE...\n"
                 "       kvsign verify KEY-FOLDER FILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage();
    std::string command = argv[1];
    std::string reason;
    if (command == "keygen" && argc == 4) {
        if (updater::GenerateSigningKey(argv[2], argv[3], reason)) return 0;
        std::fprintf(stderr, "kvsign: %s\n", reason.c_str());
        return 1;
    }
    int failures = 0;
    if (command == "sign") {
        for (int i = 3; i < argc; ++i) {
            if (updater::SignSetupProgram(argv[i], argv[2], reason)) continue;
            std::fprintf(stderr, "kvsign: %s\n", reason.c_str());
            ++failures;
        }
        return failures == 0 ? 0 : 1;
    }
    if (command == "verify") {
        updater::TrustedKeys keys = updater::TrustedKeys::Load(argv[2]);
        for (int i = 3; i < argc; ++i) {
            updater::SignatureCheck check = keys.Verify(argv[i]);
            std::printf("%s: %s\n", argv[i], updater::DescribeSignatureCheck(check));
            if (check != updater::SignatureCheck::Trusted) ++failures;
        }
        return failures == 0 ? 0 : 1;
    }
    return Usage();
}
