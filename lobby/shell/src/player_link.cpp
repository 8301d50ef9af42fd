/*
 * Starts the player program and talks to its window afterwards. BuildLaunchParams packs the
 * session, the member and the devices into one XML text, which StartPlayerProgram hands over as
 * the new process's input, with just a fixed argument on the command line. From then on the player
 * is found by window class and title, and SendToPlayer delivers copy-data messages to it.
 */
#include "lobby/player_link.h"

#include <tinyxml.h>

#include "karvo/copydata_protocol.h"
#include "karvo/text_codec.h"
#include "kvwin/control_codes.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/shell.h"
#include "kvwin/window_api.h"

namespace lobby {
namespace {

namespace protocol = karvo::copydata;

// The attribute is escaped when printed, so quotes or ampersands in a device name do not break the
// XML. InsertEndChild stores a copy, so param may be local.
void AddParam(TiXmlElement& set, const char* name, const std::string& value) {
    TiXmlElement param("Param");
    param.SetAttribute("Name", name);
    param.SetAttribute("Value", value.c_str());
    set.InsertEndChild(param);
}

std::string Utf8(const std::wstring& text) { return karvo::WideToUtf8(text); }

}  // namespace

std::string BuildLaunchParams(const LaunchValues& values) {
    TiXmlElement set("Set");
    AddParam(set, "SessionID", values.sessionId);
    AddParam(set, "UserID", Utf8(values.userId));
    AddParam(set, "SecretKey", Utf8(values.secretKey));
    AddParam(set, "userToneLevel", std::to_string(values.toneLevel));
    AddParam(set, "userToneSex", std::to_string(values.toneSex));
    AddParam(set, "DeviceIDOut", std::to_string(values.outputIndex));
    AddParam(set, "DeviceIDIn", std::to_string(values.inputIndex));
    AddParam(set, "DeviceOut", Utf8(values.outputName));
    AddParam(set, "DeviceIn", Utf8(values.inputName));
    AddParam(set, "DeviceVideo", std::to_string(values.camera));
    TiXmlDocument document;
    document.InsertEndChild(set);
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

bool StartPlayerProgram(const std::wstring& path, const std::string& launchParams) {
    const std::wstring argument = karvo::Utf8ToWide(protocol::kLaunchParamsStdinArgument);
    // A text over the cap is refused whole, before any process is started.
    if (launchParams.size() > protocol::kLaunchParamsCap) return false;
    return kvwin::StartProgramWithInput(path.c_str(), argument.c_str(), launchParams);
}

bool PlayerWindowExists() { return ::FindWindow(protocol::kDialogClass, protocol::kPlayerWindowTitle) != nullptr; }

// Returns 1 when a window was found, whatever it did with the message, and 0 without a player. An
// open quit question is answered with OK instead, and data is not delivered then.
int SendToPlayer(const COPYDATASTRUCT& data) {
    if (const HWND question = ::FindWindow(nullptr, protocol::kPlayerQuitBoxTitle)) {
        ::SendMessage(question, WM_COMMAND, IDOK, 0);
        return 1;
    }
    const HWND player = ::FindWindow(protocol::kDialogClass, protocol::kPlayerWindowTitle);
    if (player == nullptr) return 0;
    // LPARAM needs a non-const pointer; the payload itself is not duplicated and must live until
    // SendMessage returns.
    COPYDATASTRUCT copy = data;
    ::SendMessage(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    return 1;
}

}  // namespace lobby
