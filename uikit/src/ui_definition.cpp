/*
 * Turns a UI definition, from a file or from text, into a table of windows and their elements.
 * FillTable takes the children of the WND element as windows, and the children of each window as
 * elements with a tag and attributes. The record readers then ask those elements for values
 * through Text and Number, where a missing attribute reads as empty or 0.
 */
#include "uikit/ui_definition.h"

#include "uikit/ui_numbers.h"
#include "uikit/xml_document.h"

namespace {

int FillTable(const uikit::XmlDocument& document, UIDefinitionTable& table) {
    uikit::XmlElement windows;
    for (const uikit::XmlElement& candidate : document.ElementsNamed("WND")) {
        // A WND deeper in the tree is passed over; the first one directly under root is used.
        if (candidate.Parent().Name() == L"root") {
            windows = candidate;
            break;
        }
    }
    // Zero means no such WND, which is also the result for a document that failed to load. A WND
    // without children still gives 1.
    if (!windows) return 0;
    for (const uikit::XmlElement& window : windows.Children()) {
        UIDefinitionTable::Definition elements;
        for (const uikit::XmlElement& child : window.Children()) {
            UIElement element;
            element.tag = child.Name();
            for (auto& [name, text] : child.Attributes()) element.attributes.emplace(std::move(name), std::move(text));
            elements.push_back(std::move(element));
        }
        table.Insert(window.Name(), std::move(elements));
    }
    return 1;
}

}  // namespace

std::wstring UIElement::Text(const std::wstring& name) const {
    const auto found = attributes.find(name);
    return found != attributes.end() ? found->second : std::wstring();
}

int UIElement::Number(const std::wstring& name) const {
    const auto found = attributes.find(name);
    return found != attributes.end() ? uikit::ReadDecimal(found->second) : 0;
}

// The result points into the table and must not outlive it; null means an unknown window.
const UIDefinitionTable::Definition* UIDefinitionTable::Find(const std::wstring& windowName) const {
    const auto found = m_windows.find(windowName);
    return found != m_windows.end() ? &found->second : nullptr;
}

// The first definition of a window name stays; a later one is dropped and gives false.
bool UIDefinitionTable::Insert(const std::wstring& windowName, Definition elements) {
    return m_windows.emplace(windowName, std::move(elements)).second;
}

int LoadUIDefinitionFile(const std::wstring& path, UIDefinitionTable& table) {
    return FillTable(uikit::XmlDocument::LoadFile(path), table);
}

int LoadUIDefinitionText(const std::string& text, UIDefinitionTable& table) {
    return FillTable(uikit::XmlDocument::LoadMemory(text), table);
}
