// The UI definition: every skinned window's elements by window name, read once at start
// from the definition file ("root" > "WND" > one element per window > one per UI element,
// every attribute kept as text).
#pragma once

#include <map>
#include <string>
#include <vector>

struct UIElement {
    std::wstring tag;
    std::map<std::wstring, std::wstring> attributes;   // names compared exactly

    // The attribute's text; an absent attribute reads as empty text.
    std::wstring Text(const std::wstring& name) const;
    // The attribute read as a decimal int; absent or without digits: 0.
    int Number(const std::wstring& name) const;
    bool Has(const std::wstring& name) const { return attributes.count(name) != 0; }
};

class UIDefinitionTable {
public:
    using Definition = std::vector<UIElement>;

    // The window's elements in document order, or null when the table has no such window.
    const Definition* Find(const std::wstring& windowName) const;
    // As the table is indexed by the dialogs: an absent name is added with no elements.
    Definition& operator[](const std::wstring& windowName) { return m_windows[windowName]; }
    // Adds the window unless its name is present already (the first definition stays).
    bool Insert(const std::wstring& windowName, Definition elements);

    std::size_t Size() const { return m_windows.size(); }
    void Clear() { m_windows.clear(); }
    const std::map<std::wstring, Definition>& Windows() const { return m_windows; }

private:
    std::map<std::wstring, Definition> m_windows;
};

// Fills the table from the definition file: 1 on success; 0 when the file does not load
// or has no "WND" element under a "root" element (only the first such "WND" is read).
int LoadUIDefinitionFile(const std::wstring& path, UIDefinitionTable& table);
// The same from the file's text (for tests and the fuzz target).
int LoadUIDefinitionText(const std::string& text, UIDefinitionTable& table);
