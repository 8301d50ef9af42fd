// Request bodies from field tables, shared by the main-service message families.
#include "main/message_fields.h"

#include "main/main_net_work.h"

// Turns field lists into request bodies: FieldBody hands each entry, in list order, to
// AddBodyField, which picks the encoding from the type the variant holds, while the three helpers
// read the owner's current texts through its locked getters.
void AddBodyField(RequestBody& body, const BodyField& field) {
    if (const auto* text = std::get_if<std::string>(&field.value)) {
        if (!field.omitWhenEmpty || !text->empty()) body.AddText(field.name, *text);
    } else if (const auto* wide = std::get_if<std::wstring>(&field.value)) {
        if (!field.omitWhenEmpty || !wide->empty()) body.AddTextW(field.name, *wide);
    } else {
        // An int ignores omitWhenEmpty, so 0 is still sent.
        body.AddInt(field.name, std::get<int>(field.value));
    }
}

std::string FieldBody(std::initializer_list<BodyField> fields) {
    RequestBody body;
    for (const BodyField& field : fields) AddBodyField(body, field);
    return body.Dump();
}

BodyField SessionField(const MainNetWork& owner) { return {"SESSIONID", owner.SessionIDText()}; }

BodyField MachineField(const MainNetWork& owner) { return {"MACHINENO", owner.GetMachineID()}; }

BodyField OwnUserField(const MainNetWork& owner, const char* name) { return {name, owner.UserIDText()}; }
