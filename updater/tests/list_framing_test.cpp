/*
 * Feeds replies to the frame that cuts the version list out of them, and checks the bytes taken,
 * the state and the length. A reply is one byte giving the number of digits, the digits of the
 * length, then the list. The frame keeps its place between calls, so each case starts with a fresh
 * one.
 */
#include "core/list_framing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using updater::VersionListFrame;
using State = VersionListFrame::State;

// The count is a raw byte, not a digit: "1205" becomes the byte 4 and then the four characters. It
// holds for up to 255 digits.
std::string Prefix(const std::string& digits) { return std::string(1, static_cast<char>(digits.size())) + digits; }

// Feeds the reply in pieces of `step` bytes and returns the list bytes the frame took.
std::string FeedInSteps(VersionListFrame& frame, const std::string& reply, size_t step) {
    std::string list;
    // The last piece may be shorter, as substr stops at the end. A step of 0 would never finish.
    for (size_t at = 0; at < reply.size(); at += step) list += frame.Feed(std::string_view(reply).substr(at, step));
    return list;
}

TEST(VersionListFrame, TakesExactlyTheAnnouncedBytesHoweverTheReplyIsSplit) {
    std::string list(1205, 'x');
    // Distinct first and last bytes show a list that is shifted or cut by one.
    list[0] = 'a';
    list[1204] = 'z';
    std::string reply = Prefix("1205") + list + "trailing bytes that are not the list";
    // Steps of 1 part the count from the digits and the digits from each other, 5 ends the first
    // piece exactly after the prefix, and 4096 brings everything at once.
    for (size_t step : {size_t{1}, size_t{2}, size_t{5}, size_t{4096}}) {
        SCOPED_TRACE(step);
        VersionListFrame frame;
        EXPECT_EQ(FeedInSteps(frame, reply, step), list);
        EXPECT_EQ(frame.GetState(), State::Complete);
        EXPECT_EQ(frame.Length(), 1205u);
    }
}

TEST(VersionListFrame, JudgesTheLengthPrefix) {
    struct Case {
        const char* name;
        std::string reply;
        State state;
        uint64_t length;
    };
    const std::string cap = std::to_string(updater::kVersionListByteCap);
    const std::string overCap = std::to_string(updater::kVersionListByteCap + 1);
    // Leading zeros do not count against the cap, so the value is judged and not the number of
    // digits. The error page's '<' is read as a count of 60, and no digits follow it. A refused
    // reply reports length 0, while an unfinished prefix reports the digits so far, 12 of "123".
    const Case cases[] = {
        {"no digits: an empty list", std::string(1, '\0') + "ignored", State::Complete, 0},
        {"zero", Prefix("0"), State::Complete, 0},
        {"leading zeros", Prefix("00000000000000000000007") + "1234567", State::Complete, 7},
        {"exactly the cap", Prefix(cap), State::Body, updater::kVersionListByteCap},
        {"one over the cap", Prefix(overCap), State::Refused, 0},
        // 2^32 + 5 would wrap to 5 in 32 bits.
        {"a length that wraps 32 bits", Prefix("4294967301") + "12345", State::Refused, 0},
        {"twenty nines", Prefix(std::string(20, '9')), State::Refused, 0},
        {"an error page", "<html><body>Not Found</body></html>", State::Refused, 0},
        {"a sign", Prefix("+12") + "123456789012", State::Refused, 0},
        {"a blank", Prefix(" 12"), State::Refused, 0},
        {"digits still to come", Prefix("123").substr(0, 3), State::NeedDigits, 12},
        {"nothing yet", "", State::NeedCount, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VersionListFrame frame;
        frame.Feed(c.reply);
        EXPECT_EQ(frame.GetState(), c.state);
        EXPECT_EQ(frame.Length(), c.length);
    }
}

TEST(VersionListFrame, TakesNothingAfterRefusing) {
    VersionListFrame frame;
    frame.Feed(Prefix("1x"));
    // Refusal is final: later bytes are neither taken as list nor read as a new prefix.
    EXPECT_TRUE(frame.Feed("more list text").empty());
    EXPECT_EQ(frame.GetState(), State::Refused);
}

}  // namespace
