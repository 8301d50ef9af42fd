// The library's record sets behind ICParsePacket: CParsePacket keeps narrow values,
// CParsePacketEx adds wide ones for the user-data service. The generic channels of the
// main, room and user-data services build their bodies and take their replies here.
#pragma once

#include <cstddef>
#include <string>

#include "core/xml_rows.h"
#include "karvonet/parse_packet.h"

class CParsePacket : public ICParsePacket {
public:
    CParsePacket() = default;
    CParsePacket(const CParsePacket&) = default;
    // Copies every field, the reply body pointer included.
    CParsePacket& operator=(const CParsePacket&) = default;
    virtual ~CParsePacket() = default;

    void SetNodeName(const char* rootName, const char* itemName) override;
    void SetValue(const char* fieldName, const char* value) override;
    void AddRow() override;
    void SetRowCount(int count) override;
    void SetCmd(int command) override;
    int GetRowCount() override;
    void GetListHeader(int* first, int* second, int* third) override;
    void GetValue(const char* fieldName, char* out, unsigned row) override;
    using ICParsePacket::GetValue;

    // The record set behind an interface pointer, when this library made it.
    static CParsePacket* FromInterface(ICParsePacket* records);

    int Command() const { return m_command; }
    int RowCount() const { return m_rowCount; }
    const std::string& RootName() const { return m_rootName; }
    const std::string& ItemName() const { return m_itemName; }
    const XmlRowSet& RowsToSend() const { return m_rowsToSend; }
    const XmlRowSet& ReceivedRows() const { return m_receivedRows; }

    // The request body of the narrow rows to send: the first (row count) rows under the
    // root and item names, or empty when the row count is below 1.
    std::string RowsBody() const;

    // Takes the rows of an inflated reply text as the rows received; their number
    // becomes the row count and is returned.
    int SetRowsFromText(const char* text, size_t length);
    // Keeps the three words of a list reply's 12-byte header, in wire order. The record
    // set hands them out as first, third, second (GetListHeader).
    void SetListHeaderWords(int firstWord, int secondWord, int thirdWord);

    // The raw reply while it is handled; not owned.
    void SetReplyBody(const char* body) { m_replyBody = body; }
    const char* ReplyBody() const { return m_replyBody; }

    // The received value, or null for a missing field or a row outside 1..rows.
    const std::string* FindValue(const char* fieldName, unsigned row) const;

protected:
    std::string m_rootName = "root";
    std::string m_itemName;
    int m_command = -1;
    int m_rowCount = 1;
    XmlRow m_currentRow;
    XmlRowSet m_rowsToSend;
    XmlRowSet m_receivedRows;
    const char* m_replyBody = nullptr;
    int m_listFirst = -1;
    int m_listSecond = -1;
    int m_listThird = -1;
};

// Destroys a record set of either kind; null is allowed.
void DeleteParsePacket(CParsePacket* records);

class CParsePacketEx : public CParsePacket {
public:
    CParsePacketEx() { m_rowCount = -1; }
    CParsePacketEx(const CParsePacketEx& other) : CParsePacket() { *this = other; }
    // Copies all but the narrow current row and narrow rows to send.
    CParsePacketEx& operator=(const CParsePacketEx& other);

    // Completes the current wide row (the narrow one is not sent by this kind).
    void AddRow() override;
    // Sets a field of the current wide row; a null value is an empty text.
    void SetValueW(const char* fieldName, const wchar_t* value);
    static void Delete(CParsePacketEx* records) { DeleteParsePacket(records); }

    const XmlRowSetW& RowsToSendW() const { return m_rowsToSendW; }
    // The request body of the wide rows to send, as RowsBody does for narrow rows.
    std::string RowsBodyW() const;

private:
    XmlRowW m_currentRowW;
    XmlRowSetW m_rowsToSendW;
};
