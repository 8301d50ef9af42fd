/*
 * Stands in for the network actions and the window link, turning each recorded call into a line of
 * text or a small record. RecordingContext ties the two recorders to a LobbyNetContext, installs
 * it for the handlers and takes it out again on destruction. Handlers may run on other threads, so
 * each list is written under its recorder's mutex and handed to the test as a copy. The flags for
 * an existing main window or player decide whether a message is recorded or refused.
 */
#include "support/recording_context.h"

#include <algorithm>

#include "karvo/text_codec.h"
#include "karvonet/getter_interfaces.h"
#include "karvonet/user_data_records.h"
#include "lobby/lobby_messages.h"
#include "lobby/posted_texts.h"

namespace lobby::test {

void RecordingActions::Note(std::string call) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(std::move(call));
}

void RecordingActions::UploadCharge(IChargeFeeinParam& charge) {
    // The fields are parted by single spaces: type 1, song 1001 and order A1 give "charge 1 1001
    // A1". An empty field leaves two spaces in a row.
    Note("charge " + std::to_string(charge.GetOptType()) + " " + karvo::WideToUtf8(charge.GetSongID()) + " " +
         karvo::WideToUtf8(charge.GetOrderNo()));
}

void RecordingActions::StoreLocalCounts(LocalSpecialCounts& counts) {
    Note("counts " + std::to_string(counts.GetVoteCount()) + " " + std::to_string(counts.GetUploadVideoCount()) + " " +
         karvo::WideToUtf8(counts.GetIsCurrency()));
}

void RecordingActions::StoreLocalSignature(LocalHeartNickName& texts) {
    Note("signature " + karvo::WideToUtf8(texts.GetHeart()) + " " + karvo::WideToUtf8(texts.GetNickName()));
}

std::vector<std::string> RecordingActions::Calls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

size_t RecordingActions::Count(const std::string& call) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Only whole texts match, so counting "charge" does not find "charge 1 1001 A1".
    return size_t(std::count(m_calls.begin(), m_calls.end(), call));
}

bool RecordingWindows::PostToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    // The flag is read without the lock, so a test sets it before other threads post.
    if (!mainExists) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    m_posts.push_back({true, message, wParam, lParam});
    return true;
}

LRESULT RecordingWindows::SendToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!mainExists) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (message == UM_LOBBY_CHARGE_ORDER) {
        // The pointer is good only while the send lasts, so the text itself is kept; a null
        // pointer is recorded as empty text.
        m_orderNumbers.push_back(wParam != 0 ? *reinterpret_cast<const std::wstring*>(wParam) : std::wstring());
    }
    // wParam is recorded as 0 for any sent message, so no pointer outlives the send; a comparison
    // with Posts() must expect 0 there.
    m_posts.push_back({true, message, 0, lParam});
    return 0;
}

void RecordingWindows::PostToLogin(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_posts.push_back({false, message, wParam, lParam});
}

// Returns 1 for a recorded message and 0 when there is no player, in which case nothing is kept.
int RecordingWindows::SendToPlayer(const COPYDATASTRUCT& data) {
    if (!playerExists) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    m_player.push_back({data.dwData, std::string(static_cast<const char*>(data.lpData), data.cbData)});
    return 1;
}

void RecordingWindows::ShowBox(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_boxes.push_back(text);
}

std::vector<PostedMessage> RecordingWindows::Posts() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_posts;
}

std::vector<PlayerMessage> RecordingWindows::PlayerMessages() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_player;
}

std::vector<std::wstring> RecordingWindows::Boxes() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_boxes;
}

std::vector<std::wstring> RecordingWindows::OrderNumbers() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_orderNumbers;
}

RecordingContext::RecordingContext(std::wstring programFolder) {
    // The context points at this object's own members, so it must not be used after the object is
    // gone.
    context.net = &actions;
    context.windows = &windows;
    context.programFolder = std::move(programFolder);
    // Without a delay, account retries don't hold up a test.
    context.accountRetryDelayMs = 0;
    *LockLobby() = LobbyData{};
    ClearPostedTexts();
    SetLobbyNetContext(&context);
}

RecordingContext::~RecordingContext() {
    // The context is taken out first, so handlers no longer find the recorders while the state is
    // cleared and the members are destroyed.
    SetLobbyNetContext(nullptr);
    *LockLobby() = LobbyData{};
    ClearPostedTexts();
}

}  // namespace lobby::test
