// The SlideShowFilter module: one class, made by its class id.
#include "kvcom/class_factory.h"
#include "slide_show_filter.h"

namespace {

const kvcom::ClassTemplate kSlideShowClasses[] = {
    {L"Karvona Slide Show Filter", CLSID_SlideShowFilter, &kvcom::CreateObject<CSlideShowFilter>},
};

}  // namespace

KVCOM_EXPORT_MODULE(kSlideShowClasses)
