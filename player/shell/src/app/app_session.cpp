// The session the lobby starts the player with: the launch parameters, handed to the
// network interfaces, the engine and the application's members.
#include <cstdio>

#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "karvonet/main_interface.h"
#include "karvonet/song_interface.h"
#include "karvonet/upload_interface.h"
#include "kvwin/msgbox.h"
#include "player/karvona_player_app.h"
#include "startup_message.h"
#include "uikit/kit_utilities.h"
#include "uikit/ui_numbers.h"
#include "uikit/xml_document.h"

namespace {

constexpr const wchar_t* kDeviceType = L"6";
constexpr const wchar_t* kResumeFile = L"/Date6.xml";

}  // namespace

// Reads the command line as XML and copies the Param children of its root into the caller's map,
// Name to Value. Text without a root element adds nothing and still returns true, so TakeSession
// then stops at its first key, SessionID.
bool CKarvonaPlayerApp::ParseCommandLine(std::map<std::wstring, std::wstring>& params) const {
    // UTF-8 throughout: device names may hold characters the ANSI code page lacks.
    const uikit::XmlDocument document = uikit::XmlDocument::LoadMemory(karvo::WideToUtf8(m_commandLine));
    const uikit::XmlElement root = document.Root();
    if (!root) return true;
    for (const uikit::XmlElement& child : root.Children()) {
        if (child.Name() != L"Param") continue;
        // Of two Param elements with the same Name the later wins. A missing Value is stored as an
        // empty string, which still counts as present when TakeSession looks the key up.
        params[child.Attribute("Name").value_or(std::wstring())] = child.Attribute("Value").value_or(std::wstring());
    }
    return true;
}

// Has to run before TakeSession, which hands the session to these objects. The upload interface is
// built on the main one, so without the main one it is not created. A null result does not stop
// the start: the later steps test the pointers before using them.
bool CKarvonaPlayerApp::OpenInterfaces() {
    m_pMainInterface = CMainInterface::CreateInstance();
    if (m_pMainInterface != nullptr) {
        m_pMainInterface->SetCallBackFunc(&PlayerNetResultCallback);
        m_pMainInterface->SetDevType(kDeviceType);
        m_pUploadInterface = CUploadInterface::CreateInstance(m_pMainInterface);
    }
    m_pSongInterface = CSongInterface::CreateInstance();
    if (m_pSongInterface != nullptr) m_pSongInterface->SetCallBackFunc(&PlayerNetResultCallback);
    return true;
}

// Each key looked up once, in this order; a missing one ends the start with its message,
// and nothing read after it is applied.
bool CKarvonaPlayerApp::TakeSession(int& cameraIndex) {
    std::map<std::wstring, std::wstring> params;
    ParseCommandLine(params);
    // Tests for presence, not content: an empty value passes. On a missing key the target keeps
    // what it held.
    auto take = [&params](const wchar_t* key, const wchar_t* message, std::wstring& value) {
        auto found = params.find(key);
        if (found == params.end()) {
            player::ShowStartupMessage(message, MB_ICONWARNING);
            return false;
        }
        value = found->second;
        return true;
    };
    std::wstring session;
    if (!take(L"SessionID", L"SessionID参数不存在", session)) return false;
    if (!take(L"UserID", L"UserID参数不存在", m_strUserID)) return false;
    const std::string narrowSession = karvo::WideToAnsi(session);
    if (m_pUploadInterface != nullptr) {
        m_pUploadInterface->SetCallBackFunc(&UploadEventCallback);
        m_pUploadInterface->SetSessionID(narrowSession);
    }
    if (m_pMainInterface != nullptr) m_pMainInterface->SetSessionInfo(narrowSession, m_strUserID);
    // By now both network interfaces already have the session, and a missing SecretKey does not
    // take it back.
    if (!take(L"SecretKey", L"SecretKey参数不存在", m_strSecretKey)) return false;

    std::wstring level;
    std::wstring sex;
    if (!take(L"userToneLevel", L"UserToneLevel参数不存在", level)) return false;
    if (!take(L"userToneSex", L"UserToneSex参数不存在", sex)) return false;
    const int toneLevel = uikit::ReadDecimal(level);
    // A level that reads as 0 leaves m_toneState untouched, yet both tone keys must be present
    // even then.
    if (toneLevel != 0) {
        m_toneState.known = 1;
        m_toneState.level = toneLevel;
        m_toneState.sex = uikit::ReadDecimal(sex);
        m_toneState.KeyChoice() = 2;
    }

    std::wstring outIndex;
    std::wstring inIndex;
    std::wstring outName;
    std::wstring inName;
    // The four device keys are fetched before the first is applied, so a missing DeviceIn leaves
    // the output device unchanged too.
    if (!take(L"DeviceIDOut", L"DeviceIDOut参数不存在", outIndex)) return false;
    if (!take(L"DeviceIDIn", L"DeviceIDIn参数不存在", inIndex)) return false;
    if (!take(L"DeviceOut", L"DeviceOut参数不存在", outName)) return false;
    if (!take(L"DeviceIn", L"DeviceIn参数不存在", inName)) return false;
    // Slot 0 is the output device and slot 1 the input device, matching the kinds set in the
    // constructor.
    m_waveDevices[0].m_index = uikit::ReadDecimal(outIndex);
    KarvoSetAudioID(m_waveDevices[0].m_index);
    m_waveDevices[0].m_name = outName;
    m_waveDevices[1].m_index = uikit::ReadDecimal(inIndex);
    KarvoSetAudioInID(m_waveDevices[1].m_index);
    m_waveDevices[1].m_name = inName;

    std::wstring video;
    if (!take(L"DeviceVideo", L"DeviceVideo参数不存在", video)) return false;
    // Written this late, so after an earlier failure the caller's cameraIndex is unchanged.
    cameraIndex = uikit::ReadDecimal(video);

    // 14. The upload service's resume file.
    if (m_pUploadInterface != nullptr) m_pUploadInterface->SetBreakInfoFile(karvo::WideToUtf8(GetExeFolder() + kResumeFile));
    return true;
}
