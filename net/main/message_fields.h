// The two tables the main-service message families are built from: the elements of a
// request body, and the elements a record is read from (or written to) by name.
#pragma once

#include <initializer_list>
#include <string>
#include <variant>

#include "core/request_body.h"
#include "core/xml_doc.h"
#include "main/reply_pattern.h"

class MainNetWork;

// One element of a request body. The value's type is its encoding: a narrow text goes in
// as its bytes, a wide text as UTF-8, an int as decimal digits. An element marked
// omitWhenEmpty is left out when its text is empty.
struct BodyField {
    const char* name;
    std::variant<std::string, std::wstring, int> value;
    bool omitWhenEmpty = false;
};
inline constexpr bool kOmitWhenEmpty = true;

void AddBodyField(RequestBody& body, const BodyField& field);
// The standard body of these elements, in this order.
std::string FieldBody(std::initializer_list<BodyField> fields);

// The common elements, taken from the main object when the body is built.
BodyField SessionField(const MainNetWork& owner);                          // "SESSIONID", narrow
BodyField MachineField(const MainNetWork& owner);                          // "MACHINENO", narrow
BodyField OwnUserField(const MainNetWork& owner, const char* name = "USERID");  // wide

// One field of a record and the element it travels under. The member's type is its
// encoding, as for BodyField.
template <typename Record>
struct RecordField {
    const char* element;
    std::variant<std::string Record::*, std::wstring Record::*, int Record::*> member;
};

inline void ReadElement(const XmlNodeList& row, const char* element, std::string& out) {
    out = XmlFindChildText(row, element);
}
inline void ReadElement(const XmlNodeList& row, const char* element, std::wstring& out) {
    out = XmlFindChildTextW(row, element);
}
inline void ReadElement(const XmlNodeList& row, const char* element, int& out) {
    out = XmlFindChildInt(row, element);
}

// Assigns every listed field from the row's elements: a missing element gives an empty
// text or 0, so nothing of an earlier row survives in a reused record.
template <typename Record, typename Fields>
void ReadRecordFields(const XmlNodeList& row, Record& record, const Fields& fields) {
    for (const RecordField<Record>& field : fields)
        std::visit([&](auto member) { ReadElement(row, field.element, record.*member); }, field.member);
}

// A row reply whose records are read wholly through the table.
template <typename Record, typename Fields>
int FieldRowReply(const ReplyArgs& args, const ReplySpec& spec, const Fields& fields) {
    return RowReply<Record>(args, spec, [&](const XmlNodeList& row, const ListHeader&) {
        Record record;
        ReadRecordFields(row, record, fields);
        return record;
    });
}

// Adds the listed fields of the record to the body, in table order.
template <typename Record, typename Fields>
void AddRecordFields(RequestBody& body, const Record& record, const Fields& fields) {
    for (const RecordField<Record>& field : fields)
        std::visit([&](auto member) { AddBodyField(body, {field.element, record.*member}); }, field.member);
}
