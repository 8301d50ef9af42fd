// The province, city and area names of the member's profile, by code, from the lobby's
// city dictionary file ("ITEM" elements with "CODE" and "NAME" attributes). One instance
// lives for the whole process; all of it runs on the UI thread.
#pragma once

#include <map>
#include <string>

class CUserCityManager {
public:
    static CUserCityManager* GetInstance();
    // Ends the process-wide instance (at the program's exit); a later GetInstance makes a new one.
    static void DestroyInstance();

    // Empties the map, then reads every ITEM with both attributes (a later ITEM of a code
    // replaces the earlier name). 1 loaded; 0 when the file is missing or not XML, with
    // the map left empty. (-1, no parser object, cannot happen here.)
    int Load(const std::wstring& path);
    void Clear() { m_names.clear(); }

    // The name of the code, or null.
    const std::wstring* Find(const std::wstring& code) const;
    std::size_t Count() const { return m_names.size(); }

private:
    CUserCityManager() = default;

    std::map<std::wstring, std::wstring> m_names;
};
