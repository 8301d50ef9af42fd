// The record sets behind ICParsePacket and their factories.
#include "main/parse_packet_impl.h"

#include <cstring>
#include <new>

namespace {

// How many bytes of an ANSI code page value fit in `room` bytes without splitting a
// double-byte character (a lead byte 0x81..0xFE takes the byte after it along).
size_t FittingLength(const std::string& value, size_t room) {
    // Steps whole characters, so the returned length ends on a character boundary. With the bytes
    // 41 B0 A1 and room 2, the first step reaches 1, the pair would end at 3, and the result is 1.
    size_t at = 0;
    while (at < value.size()) {
        const auto lead = static_cast<unsigned char>(value[at]);
        // The cast matters because plain char may be signed, and a lead byte would then compare as
        // negative. A lead byte that ends the value counts as one byte, so the step does not pass
        // the end.
        const size_t width = (lead >= 0x81 && lead <= 0xFE && at + 1 < value.size()) ? 2 : 1;
        if (at + width > room) break;
        at += width;
    }
    return at;
}

// Copies the value (null: an empty text) into out of outSize bytes, always ending it.
void CopyValue(const std::string* value, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    // One byte of outSize is held back for the terminator, so an outSize of 1 gives an empty text.
    const size_t length = value ? FittingLength(*value, outSize - 1) : 0;
    if (length > 0) std::memcpy(out, value->data(), length);
    out[length] = '\0';
}

}  // namespace

// ---------------------------------------------------------------- the interface

ICParsePacket* ICParsePacket::CreateInstance(bool wide) {
    // Null comes back when the object's memory cannot be allocated.
    if (wide) return new (std::nothrow) CParsePacketEx();
    return new (std::nothrow) CParsePacket();
}

int ICParsePacket::ReleaseInstance(ICParsePacket* records) {
    // A record set this library did not make is not ours to free.
    DeleteParsePacket(CParsePacket::FromInterface(records));
    return 0;
}

// A set of this library is read through FindValue, so outSize alone limits the text. Another
// implementation is asked through its virtual GetValue, which has to end its text within
// kParsePacketValueCap bytes; the result is then cut to outSize.
void ICParsePacket::GetValue(const char* fieldName, char* out, size_t outSize, unsigned row) {
    if (out == nullptr || outSize == 0) return;
    if (CParsePacket* own = CParsePacket::FromInterface(this)) {
        CopyValue(own->FindValue(fieldName, row), out, outSize);
        return;
    }
    char bounded[kParsePacketValueCap];
    GetValue(fieldName, bounded, row);
    const std::string value(bounded);
    CopyValue(&value, out, outSize);
}

void DeleteParsePacket(CParsePacket* records) { delete records; }

// ---------------------------------------------------------------- CParsePacket

CParsePacket* CParsePacket::FromInterface(ICParsePacket* records) {
    // The cast gives null for a null pointer and for another implementation alike; ReleaseInstance
    // and the sized GetValue both rely on that.
    return dynamic_cast<CParsePacket*>(records);
}

void CParsePacket::SetNodeName(const char* rootName, const char* itemName) {
    if (rootName) m_rootName = rootName;
    if (itemName) m_itemName = itemName;
}

void CParsePacket::SetValue(const char* fieldName, const char* value) {
    if (fieldName == nullptr) return;
    m_currentRow[fieldName] = value ? value : "";
}

void CParsePacket::AddRow() {
    // The clear after the move is needed because a moved-from row has no guaranteed content, and
    // old fields could leak into the next row.
    m_rowsToSend.push_back(std::move(m_currentRow));
    m_currentRow.clear();
}

// AddRow leaves this count alone, so after three AddRow calls a new narrow set still sends with
// the count 1 until this is called.
void CParsePacket::SetRowCount(int count) { m_rowCount = count; }

void CParsePacket::SetCmd(int command) { m_command = command; }

int CParsePacket::GetRowCount() { return static_cast<int>(m_receivedRows.size()); }

void CParsePacket::GetListHeader(int* first, int* second, int* third) {
    if (first) *first = m_listFirst;
    if (second) *second = m_listSecond;
    if (third) *third = m_listThird;
}

void CParsePacket::GetValue(const char* fieldName, char* out, unsigned row) {
    CopyValue(FindValue(fieldName, row), out, kParsePacketValueCap);
}

const std::string* CParsePacket::FindValue(const char* fieldName, unsigned row) const {
    // Rows count from 1. Row 0 is refused before the subtraction below, which would wrap around.
    // The returned pointer lasts until the received rows are replaced.
    if (fieldName == nullptr || row == 0 || row > m_receivedRows.size()) return nullptr;
    const XmlRow& fields = m_receivedRows[row - 1];
    auto found = fields.find(fieldName);
    return found == fields.end() ? nullptr : &found->second;
}

std::string CParsePacket::RowsBody() const {
    if (m_rowCount < 1) return {};
    return XmlRowsToText(m_rowsToSend, m_rowCount, m_rootName.c_str(), m_itemName.c_str());
}

int CParsePacket::SetRowsFromText(const char* text, size_t length) {
    m_receivedRows = XmlTextToRows(text, length);
    // RowsBody uses this same count, so a set that is reused for sending needs SetRowCount again.
    m_rowCount = static_cast<int>(m_receivedRows.size());
    return m_rowCount;
}

void CParsePacket::SetListHeaderWords(int firstWord, int secondWord, int thirdWord) {
    // The second and third words swap places here: the wire words 7, 20, 3 leave GetListHeader as
    // 7, 3, 20.
    m_listFirst = firstWord;
    m_listSecond = thirdWord;
    m_listThird = secondWord;
}

// ---------------------------------------------------------------- CParsePacketEx

CParsePacketEx& CParsePacketEx::operator=(const CParsePacketEx& other) {
    // The copy constructor runs through this operator too, so a field missing from this list is
    // lost in both kinds of copy.
    if (this == &other) return *this;
    m_rootName = other.m_rootName;
    m_itemName = other.m_itemName;
    m_command = other.m_command;
    m_rowCount = other.m_rowCount;
    m_currentRowW = other.m_currentRowW;
    m_rowsToSendW = other.m_rowsToSendW;
    m_receivedRows = other.m_receivedRows;
    m_replyBody = other.m_replyBody;
    m_listFirst = other.m_listFirst;
    m_listSecond = other.m_listSecond;
    m_listThird = other.m_listThird;
    return *this;
}

void CParsePacketEx::AddRow() {
    m_rowsToSendW.push_back(std::move(m_currentRowW));
    m_currentRowW.clear();
}

void CParsePacketEx::SetValueW(const char* fieldName, const wchar_t* value) {
    if (fieldName == nullptr) return;
    m_currentRowW[fieldName] = value ? value : L"";
}

std::string CParsePacketEx::RowsBodyW() const {
    if (m_rowCount < 1) return {};
    return XmlRowsToTextW(m_rowsToSendW, m_rowCount, m_rootName.c_str(), m_itemName.c_str());
}
