// A record set: the command, element names and rows of one generic message, and the
// rows of its reply. The order of the eight virtual operations is the contract with
// the programs: never move one, never add one in front.
#pragma once

#include <cstddef>

#include "karvonet/export.h"

// The most a GetValue without a size writes, terminating zero included: the smallest
// buffer a caller of the slot passes (the lobby reads values into 200-byte buffers). A
// longer value is cut at a character boundary of the ANSI code page; the form that takes
// a size gives more to a caller with a larger buffer.
inline constexpr size_t kParsePacketValueCap = 200;

class KARVONET_API ICParsePacket {
public:
    // A new, unshared record set on every call: with wide values when wide is true.
    // Null when it cannot be allocated.
    static ICParsePacket* CreateInstance(bool wide);
    // Destroys a record set made by CreateInstance, with all its rows; null is allowed.
    // Returns 0.
    static int ReleaseInstance(ICParsePacket* records);

    virtual void SetNodeName(const char* rootName, const char* itemName) = 0;   // 0
    virtual void SetValue(const char* fieldName, const char* value) = 0;        // 1
    virtual void AddRow() = 0;                                                  // 2
    virtual void SetRowCount(int count) = 0;                                    // 3
    virtual void SetCmd(int command) = 0;                                       // 4
    virtual int GetRowCount() = 0;                                              // 5
    virtual void GetListHeader(int* first, int* second, int* third) = 0;        // 6
    // The field of received row `row` (from 1) into out, at most kParsePacketValueCap
    // bytes with its zero; an empty text for a missing field or a row outside the set.
    virtual void GetValue(const char* fieldName, char* out, unsigned row) = 0;  // 7

    // The same into a buffer of outSize bytes (nothing written when outSize is 0); not
    // a slot, so it works with every build of the programs.
    void GetValue(const char* fieldName, char* out, size_t outSize, unsigned row);

protected:
    ICParsePacket() = default;
    ICParsePacket(const ICParsePacket&) = default;
    ICParsePacket& operator=(const ICParsePacket&) = default;
    // Not a slot: a record set goes back through ReleaseInstance, which knows its kind.
    ~ICParsePacket() = default;
};
