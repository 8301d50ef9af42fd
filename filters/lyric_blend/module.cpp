// The LyricBlendFilter module: one class, made by its class id.
#include "kvcom/class_factory.h"
#include "lyric_blend_filter.h"

namespace {

const kvcom::ClassTemplate kLyricBlendClasses[] = {
    {L"Karvona Lyric Blend Filter", CLSID_LyricBlendFilter, &kvcom::CreateObject<CLyricBlendFilter>},
};

}  // namespace

KVCOM_EXPORT_MODULE(kLyricBlendClasses)
