// The shell's parts the singing view calls, as the tests need them: two page stacks that
// destroy and delete their pages as the menus' stacks do, and the tips recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/neighbours/neighbours.h"
#include "uikit/kit_context.h"

namespace singing::test {

class TestPageStack : public uikit::PageStack {
public:
    CListBase* Top() const override;
    void HideTop() override;
    // Destroys and deletes the top page.
    void PopTop() override;
    void ShowTop() override;
    void Push(CListBase* page);
    std::size_t Size() const { return m_pages.size(); }

private:
    std::vector<CListBase*> m_pages;
};

struct Tip {
    int itemId;
    int displayMs;
    std::wstring text;
    std::uint32_t argb;
};

// What the doubles saw, for the test that runs now.
struct NeighbourLog {
    std::vector<Tip> tips;
    int mainMenuShown = 0;
};

// Installs the doubles once for the process and sets the kit's menu stacks to theirs;
// clears the log. Call from each test's SetUp after the kit's.
void UseTestNeighbours();
NeighbourLog& Seen();
TestPageStack& MainStack();

}  // namespace singing::test
