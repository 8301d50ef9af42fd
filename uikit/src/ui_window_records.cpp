/*
 * Sorts the elements of one window definition into records by tag and finds them again by id, key
 * or name. Load replaces the earlier lists, and the Find methods return pointers into them or
 * null, so such a pointer must not be kept across another Load. Tags that match none of the known
 * ones are ignored.
 */
#include "uikit/ui_window_records.h"

int UIWindowRecords::Load(const UIDefinitionTable::Definition* elements, double scale,
                          const UIBackgroundDef* mainRecord) {
    // Returns before anything is cleared, so a missing or empty definition leaves the earlier
    // records in place.
    if (elements == nullptr || elements->empty()) return 0;
    buttons.clear();
    controls.clear();
    strings.clear();
    images.clear();
    digitKeyButtons.clear();
    for (const UIElement& element : *elements) {
        if (element.tag == L"BACKGROUND") {
            if (element.attributes.empty()) continue;
            ReadBackgroundDef(element, scale, background);
            // Centring needs the scaled width and height, so it follows the read.
            if (mainRecord != nullptr) CentreOnMainRecord(background, *mainRecord);
        } else if (element.tag == L"BUTTON") {
            if (element.attributes.empty()) continue;
            auto button = std::make_unique<UIButtonDef>(ReadButtonDef(element, scale));
            // Lists the buttons that answer to digit keys, in definition order and only for ids
            // above 100: 101 can enter, 100 cannot.
            if (button->responseNumKey != 0 && button->resId > 100) digitKeyButtons.push_back(button->resId);
            buttons.push_back(std::move(button));
        } else if (element.tag == L"OTHERCONTROL") {
            controls.push_back(ReadControlDef(element, scale));
        } else if (element.tag == L"STRING") {
            auto string = std::make_unique<UIStringDef>(ReadStringDef(element, scale));
            const std::wstring key = string->key;
            // A later string with the same key replaces the earlier one.
            strings[key] = std::move(string);
        } else if (element.tag == L"ImageEX") {
            auto image = std::make_unique<UIImageDef>(ReadImageDef(element, scale));
            const std::wstring name = image->name;
            // For images it is the other way round: emplace leaves the first of a name in place.
            images.emplace(name, std::move(image));
        }
    }
    return 1;
}

// Walks the strings, since they are filed by the text of RESID and not by its number.
UIStringDef* UIWindowRecords::FindString(int resId) const {
    for (const auto& [key, string] : strings) {
        if (string->resId == resId) return string.get();
    }
    return nullptr;
}

UIStringDef* UIWindowRecords::FindStringByKey(const std::wstring& key) const {
    const auto found = strings.find(key);
    return found != strings.end() ? found->second.get() : nullptr;
}

UIImageDef* UIWindowRecords::FindImage(const std::wstring& name) const {
    const auto found = images.find(name);
    return found != images.end() ? found->second.get() : nullptr;
}

UIButtonDef* UIWindowRecords::FindButton(int resId) const {
    for (const std::unique_ptr<UIButtonDef>& button : buttons) {
        if (button->resId == resId) return button.get();
    }
    return nullptr;
}
