// Settings objects that live in files, and the application's registry of them by name:
// loaded together at start, saved together at exit.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "player/utf16_order.h"

class ISets2 {
public:
    virtual bool Load() = 0;
    virtual bool Save() = 0;
    // Whether Save has anything to write.
    virtual bool IsModified() = 0;
    virtual ~ISets2() = default;
};

class CAppSets {
public:
    virtual ~CAppSets() = default;

    // 1 when added; 0 when the name is taken (the object is not registered and goes).
    int Register(const std::wstring& name, std::unique_ptr<ISets2> object);
    ISets2* Find(const std::wstring& name) const;
    // Load or Save on every object in name order; the results are not looked at.
    void LoadAll();
    void SaveAll();

private:
    std::map<std::wstring, std::unique_ptr<ISets2>, Utf16Less> m_sets;
};
