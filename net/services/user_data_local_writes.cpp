// The two local writes of the user-data service: figures and texts the lobby changed
// itself go into the account's SPECIALINFO at once, without a request.
#include <string>
#include <vector>

#include "core/text_convert.h"
#include "services/user_data_base.h"

namespace {

struct FieldValue {
    const char* name;
    std::string utf8Text;
};

// Sets every child of the account's SPECIALINFO named like one of the values, then
// saves the file, also when the account has no entry yet.
void WriteSpecialInfo(CUserDataBase& service, const std::vector<FieldValue>& values) {
    const std::wstring account = service.AccountText();
    auto cache = service.Cache().Lock();
    if (xmlNode* section = cache.FindSection(account, "SPECIALINFO")) {
        for (xmlNode* field : XmlChildElements(section)) {
            for (const FieldValue& value : values) {
                if (XmlNodeName(field) == value.name) cache.SetField(field, value.utf8Text);
            }
        }
    }
    cache.Save();
}

std::string Utf8(const wchar_t* text) { return text ? WideToUtf8String(text) : std::string(); }

}  // namespace

int CUserDataBase::SetLocalSpecialCounts(LocalSpecialCounts* counts) {
    if (!counts) return 0;
    WriteSpecialInfo(*this, {{"VOTECOUNT", std::to_string(counts->GetVoteCount())},
                             {"UPLOADVIDEOCOUNT", std::to_string(counts->GetUploadVideoCount())},
                             {"ISCURRENCY", Utf8(counts->GetIsCurrency())}});
    return 0;
}

int CUserDataBase::SetLocalHeartNickName(LocalHeartNickName* texts) {
    if (!texts) return 0;
    WriteSpecialInfo(*this, {{"HEART", Utf8(texts->GetHeart())}, {"NICKNAME", Utf8(texts->GetNickName())}});
    return 0;
}
