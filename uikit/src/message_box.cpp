/*
 * Passes a text to a replaceable handler kept in an atomic pointer. Until one is set, or after
 * null is set, the text goes to stderr as a UTF-8 line.
 */
#include "uikit/message_box.h"

#include <atomic>
#include <cstdio>

#include "karvo/text_codec.h"

namespace uikit {

namespace {

void PrintMessage(const std::wstring& text) {
    std::string line = karvo::WideToUtf8(text);
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

std::atomic<MessageBoxFunction> g_messageBox{&PrintMessage};

}  // namespace

void SetKitMessageBox(MessageBoxFunction function) { g_messageBox.store(function != nullptr ? function : &PrintMessage); }

void KitMessageBox(const std::wstring& text) { g_messageBox.load()(text); }

}  // namespace uikit
