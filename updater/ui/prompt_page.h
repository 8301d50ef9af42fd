// The update prompt's page, shown without a web engine: a small part of HTML (headings,
// paragraphs, line breaks and links) laid out in the suite's look. Scripts, styles and
// everything in the head are dropped, so nothing on the page runs.
#pragma once

#include <kvgdi/graphics.h>

#include <string>
#include <string_view>
#include <vector>

namespace updater {

// What a click on a link does.
enum class Navigation {
    Open,         // an http or https address: opened in the member's browser
    AppCommand,   // "app:" in any letter case: handed to the program, never opened
    Refuse,       // anything else
};
Navigation JudgeNavigation(std::string_view address);

class PromptPage {
public:
    struct Link {
        int first = 0;    // in the block's text
        int length = 0;
        std::string address;
    };
    struct Block {
        bool heading = false;
        std::wstring text;
        std::vector<Link> links;
    };

    // Reads the page; "{advert}" in a link's address becomes advertAddress, and a link
    // whose address ends up empty is plain text. False for a page that cannot be read.
    bool Load(std::string_view html, std::string_view advertAddress);

    // Lays the page out for the size and paints it at (0, 0).
    void Paint(kvgdi::Graphics& graphics, int width, int height);

    // The address of the link under the point, after Paint; empty when there is none.
    std::string LinkAt(int x, int y) const;

    const std::vector<Block>& Blocks() const { return m_blocks; }

private:
    struct LinkArea {
        kvgdi::RectF area;
        std::string address;
    };
    std::vector<Block> m_blocks;
    std::vector<LinkArea> m_linkAreas;
};

}  // namespace updater
