#include "app/program_files.h"

#include <sstream>

#include "core/local_file.h"
#include "karvo/private_profile.h"
#include "karvo/replace_file.h"
#include "karvo/text_codec.h"

namespace karvo::service {
namespace {

constexpr size_t kUpdaterConfigCap = 64 * 1024;

std::wstring Wide(const std::string& text) { return karvo::Utf8ToWide(text); }

std::string HttpBase(const ServicePorts& ports) {
    return "http://127.0.0.1:" + std::to_string(ports.Of(ServiceKind::HTTP));
}

// A settings file that does not exist yet is made; a damaged one is left alone.
template <typename Fill>
bool UpdateProfile(const std::filesystem::path& file, Fill fill) {
    // The save comes last, so when the callback returns false the file on disk keeps its old
    // content.
    karvo::ProfileFile profile;
    if (profile.Load(file.string()) == karvo::ProfileFile::LoadResult::Damaged) return false;
    if (!fill(profile)) return false;
    return profile.Save(file.string());
}

}  // namespace

bool WriteNetworkConfig(const std::filesystem::path& file, const ServicePorts& ports) {
    return UpdateProfile(file, [&](karvo::ProfileFile& profile) {
        // No name lookups: the addresses below are the ones to use.
        bool ok = profile.Set(L"serveraddr", L"KARVO_DNS_KEY", L"0");
        // The index i serves both kServiceKinds and ports.port, which works because the array
        // lists the kinds in the enum's own order, the one ServicePorts::Of relies on.
        for (size_t i = 0; i < kServiceCount; ++i) {
            const ServiceKind kind = kServiceKinds[i];
            // The web port has no entry in this section; the other two files carry it, inside the
            // address from HttpBase.
            if (kind == ServiceKind::HTTP) continue;
            const std::wstring name = Wide(ServiceKindName(kind));
            // KMS, for example, gives the keys KMSSrv_ip and KMSSrv_port. Once one Set fails, ok
            // skips the rest and nothing is saved.
            ok = ok && profile.Set(L"serveraddr", name + L"Srv_ip", L"127.0.0.1");
            ok = ok && profile.Set(L"serveraddr", name + L"Srv_port", std::to_wstring(ports.port[i]));
        }
        // Without time-outs the song service would wait for ever on a silent peer.
        if (!profile.Get(L"time_out", L"s_connect_time_out")) ok = ok && profile.Set(L"time_out", L"s_connect_time_out", L"5");
        // Set only when the key has no value yet, so a time-out chosen earlier survives.
        if (!profile.Get(L"time_out", L"s_recv_time_out")) ok = ok && profile.Set(L"time_out", L"s_recv_time_out", L"20");
        return ok;
    });
}

bool WriteUpdaterConfig(const std::filesystem::path& file, const ServicePorts& ports) {
    // The three lines the updater reads by position; lines after them (the advert) stay.
    std::string rest;
    // With no old content to read, rest stays empty and the new file has just the three lines.
    if (std::optional<std::string> old = ReadWholeFile(file.string(), kUpdaterConfigCap)) {
        std::istringstream lines(*old);
        std::string line;
        // Drops the old first three lines. A shorter file ends the loop early, and the next loop
        // then adds nothing.
        for (int i = 0; i < 3 && std::getline(lines, line); ++i) {
        }
        for (std::string line; std::getline(lines, line);) rest += line + "\n";
    }
    const std::string base = HttpBase(ports);
    const std::string text = "list    *" + base + "/version.asp*\nfiles   *" + base + "/getfile.asp?*\nclient  *KarvoMobile*\n" + rest;
    return karvo::ReplaceFileWhole(file.string(), text, karvo::FileFlush::ToDisk);
}

bool WriteAccountServer(const std::filesystem::path& file, const ServicePorts& ports) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    return UpdateProfile(file, [&](karvo::ProfileFile& profile) {
        return profile.Set(L"Account", L"strAccountServer", Wide(HttpBase(ports)));
    });
}

// Stops at the first file that fails and names it in error; files written before it keep their new
// content.
bool WriteProgramFiles(const std::filesystem::path& programFolder, const ServicePorts& ports, std::string& error) {
    if (!WriteNetworkConfig(programFolder / "config.ini", ports)) {
        error = "cannot write " + (programFolder / "config.ini").string();
        return false;
    }
    if (!WriteUpdaterConfig(programFolder / "update.cfg", ports)) {
        error = "cannot write " + (programFolder / "update.cfg").string();
        return false;
    }
    if (!WriteAccountServer(programFolder / "Data" / "SystemConfg.ini", ports)) {
        error = "cannot write " + (programFolder / "Data" / "SystemConfg.ini").string();
        return false;
    }
    return true;
}

}  // namespace karvo::service
