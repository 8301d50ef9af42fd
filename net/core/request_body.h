// The XML body of a standard request: "ROOT" holding one "ITEM" holding one element
// per field, in the order the fields are added. A few services name root and row
// differently ("NewDataSet" / "T_MusicList").
#pragma once

#include <string>

#include "core/xml_doc.h"

class RequestBody {
public:
    RequestBody();
    RequestBody(const char* rootName, const char* itemName);

    // An element name may end in a blank; it is written as given ("CURRPAGE ").
    RequestBody& AddText(const char* name, const std::string& text);   // bytes as they are
    RequestBody& AddTextW(const char* name, const std::wstring& text); // as UTF-8
    RequestBody& AddInt(const char* name, int value);                  // decimal digits

    // The body bytes: the declaration, a line break, the root on one line and a final
    // line break, every character outside ASCII as a character reference.
    std::string Dump();

private:
    XmlDoc m_doc;
    xmlNode* m_item = nullptr;   // belongs to m_doc
};
