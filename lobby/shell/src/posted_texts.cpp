/*
 * Holds texts under number tokens, so that a window message can carry a text as a WPARAM; any
 * thread may deposit or withdraw.
 */
#include "lobby/posted_texts.h"

#include <map>
#include <mutex>

namespace lobby {
namespace {

struct PostedTexts {
    std::mutex lock;
    WPARAM lastToken = 0;                  // guarded by lock
    std::map<WPARAM, std::wstring> texts;  // guarded by lock
};

PostedTexts& Texts() {
    static PostedTexts* texts = new PostedTexts;   // KarvoNet's threads may post until the process ends
    return *texts;
}

}  // namespace

WPARAM DepositPostedText(std::wstring text) {
    PostedTexts& posted = Texts();
    std::lock_guard<std::mutex> guard(posted.lock);
    const WPARAM token = ++posted.lastToken;
    posted.texts.emplace(token, std::move(text));
    return token;
}

// Each token works once; an unknown, used or cleared one gives nullopt, which the receiver must
// expect.
std::optional<std::wstring> WithdrawPostedText(WPARAM token) {
    PostedTexts& posted = Texts();
    std::lock_guard<std::mutex> guard(posted.lock);
    const auto entry = posted.texts.find(token);
    if (entry == posted.texts.end()) return std::nullopt;
    std::wstring text = std::move(entry->second);
    posted.texts.erase(entry);
    return text;
}

void ClearPostedTexts() {
    PostedTexts& posted = Texts();
    std::lock_guard<std::mutex> guard(posted.lock);
    // lastToken is kept, so a message still queued from before the clearing cannot fetch a newer
    // text.
    posted.texts.clear();
}

}  // namespace lobby
