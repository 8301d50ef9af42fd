// Reading and painting the prompt's page.
#include "ui/prompt_page.h"

#include <libxml/HTMLparser.h>

#include <karvo/text_codec.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ui/updater_look.h"

namespace updater {
namespace {

// The page is ours; anything larger than this is not.
constexpr size_t kPageByteCap = 256 * 1024;
// Turns a small HTML page into a list of text blocks with link ranges, paints them from top to
// bottom and answers which link lies under a point. Load parses the page with libxml2 and lets
// PageReader walk the tree into m_blocks. Paint lays these blocks out for the given size and
// records the rectangles of their links in m_linkAreas, which LinkAt searches. A load empties both
// lists, so LinkAt finds nothing until the next Paint. JudgeNavigation stands apart and sorts an
// address by its prefix.
constexpr int kPageMargin = 18;
constexpr float kHeadingPixels = 20.0f;
constexpr float kParagraphPixels = 13.5f;
constexpr float kBlockGap = 9.0f;

bool IsElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool IsAnyElement(const xmlNode* node, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (IsElement(node, name)) return true;
    return false;
}

// Builds the blocks while walking the tree. At most one block is open, and it is the last in
// m_blocks. The advert address is only viewed, so its characters must outlive the reader.
class PageReader {
public:
    PageReader(std::vector<PromptPage::Block>& blocks, std::string_view advert) : m_blocks(blocks), m_advert(advert) {}

    void Walk(const xmlNode* node) {
        for (; node != nullptr; node = node->next) {
            if (IsAnyElement(node, {"script", "style", "head", "title", "noscript", "iframe", "object", "embed"})) continue;
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                AddText(reinterpret_cast<const char*>(node->content));
            } else if (IsAnyElement(node, {"h1", "h2", "h3", "h4", "h5", "h6"})) {
                Begin(true);
                Walk(node->children);
                End();
            } else if (IsAnyElement(node, {"p", "div", "li", "blockquote", "section"})) {
                Begin(false);
                Walk(node->children);
                End();
            } else if (IsElement(node, "br")) {
                Current().text += L'\n';
                // Counting the break as a space drops the blanks that follow it, so the new line
                // starts with a word.
                m_lastSpace = true;
            } else if (IsElement(node, "a")) {
                WalkLink(node);
            } else {
                // Elements such as html, body or span open no block; just their children are read.
                Walk(node->children);
            }
        }
    }

    void Finish() { End(); }

private:
    void Begin(bool heading) {
        // Blocks do not nest: a paragraph inside a div closes the div's block, and text after that
        // paragraph starts a new plain one.
        End();
        m_blocks.push_back({heading, {}, {}});
        m_open = true;
        m_lastSpace = true;
    }

    void End() {
        if (!m_open) return;
        m_open = false;
        PromptPage::Block& block = m_blocks.back();
        while (!block.text.empty() && (block.text.back() == L' ' || block.text.back() == L'\n')) block.text.pop_back();
        int length = static_cast<int>(block.text.size());
        // Trimming can leave a link reaching past the text. For "Go " linked from 0 with length 3,
        // the text shrinks to 2 and so does the link; a link on just the trailing space falls to 0
        // and is removed.
        std::erase_if(block.links, [&](PromptPage::Link& link) {
            link.length = std::min(link.length, length - link.first);
            return link.length <= 0 || link.address.empty();
        });
        // White space in the source between two paragraphs opens a block that stays without text;
        // it is dropped here.
        if (block.text.empty()) m_blocks.pop_back();
    }

    PromptPage::Block& Current() {
        if (!m_open) Begin(false);
        return m_blocks.back();
    }

    // Collapses a run of white space to one blank, also across text nodes, since m_lastSpace
    // outlives the call: "a " followed by " b" gives "a b".
    void AddText(const char* utf8) {
        if (utf8 == nullptr) return;
        std::wstring text = karvo::Utf8ToWide(utf8);
        PromptPage::Block& block = Current();
        for (wchar_t c : text) {
            bool space = c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f';
            if (space) {
                if (!m_lastSpace) block.text += L' ';
                m_lastSpace = true;
            } else {
                block.text += c;
                m_lastSpace = false;
            }
        }
    }

    void WalkLink(const xmlNode* node) {
        xmlChar* href = xmlGetProp(node, reinterpret_cast<const xmlChar*>("href"));
        std::string address = href ? reinterpret_cast<const char*>(href) : "";
        // xmlGetProp returns a copy that the caller must free; address holds its own characters by
        // now.
        xmlFree(href);
        if (size_t at = address.find("{advert}"); at != std::string::npos) address.replace(at, 8, m_advert);
        int first = static_cast<int>(Current().text.size());
        Walk(node->children);
        // Fetched anew because walking the children may have added blocks and moved the vector's
        // storage.
        PromptPage::Block& block = Current();
        int length = static_cast<int>(block.text.size()) - first;
        // A measurement takes at most 32 ranges; further links stay plain text.
        if (length > 0 && block.links.size() < kvgdi::StringFormat::kMaxCharacterRanges)
            block.links.push_back({first, length, address});
    }

    std::vector<PromptPage::Block>& m_blocks;
    std::string_view m_advert;
    bool m_open = false;
    bool m_lastSpace = true;
};

}  // namespace

Navigation JudgeNavigation(std::string_view address) {
    auto startsWith = [&](std::string_view prefix) {
        if (address.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = address[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    if (startsWith("app:")) return Navigation::AppCommand;
    if (startsWith("http://") || startsWith("https://")) return Navigation::Open;
    return Navigation::Refuse;
}

bool PromptPage::Load(std::string_view html, std::string_view advertAddress) {
    m_blocks.clear();
    m_linkAreas.clear();
    if (html.size() > kPageByteCap) return false;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                       HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!document) return false;
    PageReader reader(m_blocks, advertAddress);
    reader.Walk(xmlDocGetRootElement(document.get()));
    reader.Finish();
    return true;
}

void PromptPage::Paint(kvgdi::Graphics& graphics, int width, int height) {
    m_linkAreas.clear();
    kvgdi::SolidBrush ground{kvgdi::Color(kGroundColour)};
    kvgdi::SolidBrush text{kvgdi::Color(kTextColour)};
    kvgdi::SolidBrush accent{kvgdi::Color(kAccentColour)};
    graphics.FillRectangle(&ground, kvgdi::Rect(0, 0, width, height));
    graphics.SetTextRenderingHint(kvgdi::TextRenderingHintAntiAlias);
    kvgdi::Font headingFont(kPageFontFamily, kHeadingPixels, kvgdi::FontStyleBold, kvgdi::UnitPixel);
    kvgdi::Font paragraphFont(kPageFontFamily, kParagraphPixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel);

    float y = kPageMargin;
    float columnWidth = static_cast<float>(width - 2 * kPageMargin);
    for (const Block& block : m_blocks) {
        // Blocks that start below the window are neither drawn nor clickable; past this test the
        // layout height is above zero.
        if (y >= height) break;
        const kvgdi::Font& font = block.heading ? headingFont : paragraphFont;
        kvgdi::RectF layout(kPageMargin, y, columnWidth, static_cast<float>(height) - y);
        kvgdi::StringFormat format;
        std::vector<kvgdi::CharacterRange> ranges;
        for (const Link& link : block.links) ranges.emplace_back(link.first, link.length);
        format.SetMeasurableCharacterRanges(static_cast<int>(ranges.size()), ranges.data());

        const wchar_t* chars = block.text.c_str();
        int length = static_cast<int>(block.text.size());
        kvgdi::RectF used;
        graphics.MeasureString(chars, length, &font, layout, &format, &used);
        graphics.DrawString(chars, length, &font, layout, &format, block.heading ? &accent : &text);

        std::vector<kvgdi::Region> regions(ranges.size());
        if (!ranges.empty())
            graphics.MeasureCharacterRanges(chars, length, &font, layout, &format, static_cast<int>(regions.size()),
                                            regions.data());
        // Regions come in the order of the ranges, so index i is also the link's index. A link
        // broken over two lines can give several rectangles, which all get the same address.
        for (size_t i = 0; i < regions.size(); ++i) {
            for (const QRectF& part : regions[i].Rects()) {
                kvgdi::RectF area(part.x(), part.y(), part.width(), part.height());
                // The link's words again in the accent colour, underlined, on fresh ground:
                // the soft edges of the plain words below would pale them.
                graphics.SetClip(area);
                graphics.FillRectangle(&ground, area);
                // The whole block is drawn again with the same layout, so the words land where
                // they were and the clip lets just the link's part through.
                graphics.DrawString(chars, length, &font, layout, &format, &accent);
                graphics.ResetClip();
                graphics.FillRectangle(&accent, kvgdi::RectF(area.X, area.Y + area.Height - 1.5f, area.Width, 1.0f));
                m_linkAreas.push_back({area, block.links[i].address});
            }
        }
        y += used.Height + kBlockGap;
    }
}

std::string PromptPage::LinkAt(int x, int y) const {
    for (const LinkArea& link : m_linkAreas) {
        const kvgdi::RectF& area = link.area;
        // The right and bottom edges are outside: an area at X 18 with width 40 takes x from 18 to
        // 57.
        if (x >= area.X && x < area.X + area.Width && y >= area.Y && y < area.Y + area.Height) return link.address;
    }
    return {};
}

}  // namespace updater
