// Class, type and format ids of the media layer. Major types and compressed subtypes
// follow the FOURCC pattern (XXXXXXXX-0000-0010-8000-00AA00389B71); the rest are ours.
#pragma once

#include "kvcom/types.h"

namespace karvo::media {
// The code fills only the first field and the other fields are fixed, so two of these ids differ
// exactly when their 32-bit codes do: 1 gives 00000001-0000-0010-8000-00AA00389B71.
constexpr GUID FourCcGuid(uint32_t fourCc) {
    return GUID{fourCc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
constexpr uint32_t MakeFourCc(char a, char b, char c, char d) {
    // The cast to uint8_t comes first because a negative char would otherwise sign-extend and set
    // the bytes above its own. The first character lands in the lowest byte: 'v','i','d','s' gives
    // 0x73646976.
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | (uint32_t(uint8_t(d)) << 24);
}
}  // namespace karvo::media

inline constexpr GUID MEDIATYPE_Video = karvo::media::FourCcGuid(karvo::media::MakeFourCc('v', 'i', 'd', 's'));
inline constexpr GUID MEDIATYPE_Audio = karvo::media::FourCcGuid(karvo::media::MakeFourCc('a', 'u', 'd', 's'));

inline constexpr GUID MEDIASUBTYPE_RGB24 = kvcom::GuidLiteral("6B6A7E10-4C1D-4F2A-9B53-52474232340A");
inline constexpr GUID MEDIASUBTYPE_RGB32 = kvcom::GuidLiteral("6B6A7E10-4C1D-4F2A-9B53-52474233320A");
inline constexpr GUID MEDIASUBTYPE_PCM = karvo::media::FourCcGuid(0x00000001);   // the PCM format tag
// Case counts, since the character codes go into the id unchanged: 'w' would make a different
// subtype.
inline constexpr GUID MEDIASUBTYPE_WMV1 = karvo::media::FourCcGuid(karvo::media::MakeFourCc('W', 'M', 'V', '1'));
inline constexpr GUID MEDIASUBTYPE_WMV2 = karvo::media::FourCcGuid(karvo::media::MakeFourCc('W', 'M', 'V', '2'));
inline constexpr GUID MEDIASUBTYPE_WMV3 = karvo::media::FourCcGuid(karvo::media::MakeFourCc('W', 'M', 'V', '3'));
// Audio subtypes pass a number straight in, without MakeFourCc, so this one begins 00000160.
inline constexpr GUID MEDIASUBTYPE_WMAudioV1 = karvo::media::FourCcGuid(0x00000160);
inline constexpr GUID MEDIASUBTYPE_WMAudioV2 = karvo::media::FourCcGuid(0x00000161);

// The format type says which structure the block holds; MediaType::VideoInfo gives a header only
// under this id.
inline constexpr GUID FORMAT_VideoInfo = kvcom::GuidLiteral("6B6A7E11-4C1D-4F2A-9B53-564944454F31");
inline constexpr GUID FORMAT_WaveFormatEx = kvcom::GuidLiteral("6B6A7E11-4C1D-4F2A-9B53-574156454631");

// Classes the media layer makes (CoCreateInstance finds them once the programs have
// called karvo::media::RegisterMediaClasses).
inline constexpr CLSID CLSID_FilterGraph = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000001");
inline constexpr CLSID CLSID_SmartTee = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000002");
inline constexpr CLSID CLSID_Colour = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000003");
inline constexpr CLSID CLSID_WMAsfWriter = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000004");
inline constexpr CLSID CLSID_NullRenderer = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000005");
// These class ids differ only in their last digit, so a new class needs an unused one to stay
// distinguishable.
inline constexpr CLSID CLSID_SyntheticSource = kvcom::GuidLiteral("6B6A7E20-4C1D-4F2A-9B53-000000000006");
