// Feeds reply bytes to the two readers every reply goes through: the record-set reader
// and the "//ITEM" row reader with its field lookups. The bytes go in as they are, and
// also as a document built from them, since libxml2 is not instrumented and random bytes
// alone rarely get past its parser.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/reply_items.h"
#include "core/xml_rows.h"

namespace {

// Reads the bytes as a small program of elements, texts and references.
std::string BuildDocument(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"ROOT", "ITEM", "SONGID", "SONGNAME", "PAGECOUNT", "A", "B", "x:ITEM"};
    static const char* const kPieces[] = {"&amp;", "&lt;", "&#x6B4C;", "&#x1F3A4;", "&e;", "<![CDATA[a<b]]>",
                                          "<!--c-->", "12abc", " 7", "-2147483649", "99999999999", "\xE6\xAD\x8C",
                                          "\xED\xA0\x80", "\xC0\x80", "<?pi x?>", " "};
    std::string doc;
    size_t at = 0;
    if (size > 0 && (data[at++] & 1)) doc += "<!DOCTYPE ROOT [<!ENTITY e \"x&amp;y\">]>";
    doc += "<ROOT>";
    std::vector<const char*> open;
    while (at < size) {
        const uint8_t op = data[at++];
        const uint8_t arg = at < size ? data[at++] : 0;
        switch (op % 5) {
            case 0: open.push_back(kNames[arg % 8]); doc += std::string("<") + open.back() + ">"; break;
            case 1:
                if (!open.empty()) { doc += std::string("</") + open.back() + ">"; open.pop_back(); }
                break;
            case 2: doc += kPieces[arg % 16]; break;
            case 3: doc += std::string("<") + kNames[arg % 8] + "/>"; break;
            default: doc += static_cast<char>(arg); break;
        }
    }
    while (!open.empty()) { doc += std::string("</") + open.back() + ">"; open.pop_back(); }
    return doc + "</ROOT>";
}

size_t ReadBoth(const char* text, size_t size) {
    size_t total = 0;
    for (const XmlRow& row : XmlTextToRows(text, size)) total += row.size();

    const ReplyItems items = ReadItemRows(text, size);
    for (const XmlNodeList& fields : items.Rows()) {
        total += XmlFindChildText(fields, "SONGID").size();
        total += XmlFindChildTextW(fields, "SONGNAME").size();
        total += static_cast<size_t>(XmlFindChildInt(fields, "PAGECOUNT") & 1);
        for (const xmlNode* field : fields) total += XmlNodeName(field).size();
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The readers print one line per text that does not parse.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;

    size_t total = ReadBoth(reinterpret_cast<const char*>(data), size);
    const std::string doc = BuildDocument(data, size);
    total += ReadBoth(doc.data(), doc.size());
    return total == static_cast<size_t>(-1) ? 1 : 0;
}
