// The library's own records behind the getter interfaces. Texts are cleared before
// their memory goes, as the records may carry account data.
#include "karvonet/getter_interfaces.h"

namespace {

void Clear(std::wstring& text) {
    text.assign(text.size(), L'\0');
    text.clear();
}

}  // namespace

MainThreadInfoExData::~MainThreadInfoExData() = default;

ChargeFeeinParam::ChargeFeeinParam(IChargeFeeinParam& source) {
    m_optType = source.GetOptType();
    if (const wchar_t* text = source.GetSongID()) m_songId = text;
    if (const wchar_t* text = source.GetSongName()) m_songName = text;
    if (const wchar_t* text = source.GetOrderNo()) m_orderNo = text;
}

ChargeFeeinParam::~ChargeFeeinParam() {
    Clear(m_songId);
    Clear(m_songName);
    Clear(m_orderNo);
}

ChargeFeeBack::~ChargeFeeBack() {
    Clear(m_userId);
    Clear(m_noticeCode);
}
