// The plug-in module KarvoVolCtrl: the class table with VolControl and the four
// exported functions.
#include "kvcom/class_factory.h"
#include "c_vol_control.h"

namespace {

const kvcom::ClassTemplate kClasses[] = {
    {L"VolControl Class", CLSID_VolControl, &kvcom::CreateObject<CVolControl>},
};

}  // namespace

KVCOM_EXPORT_MODULE(kClasses)
