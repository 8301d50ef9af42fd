// The plug-in module WavRender: the class table with Wave and the four exported functions.
#include "kvcom/class_factory.h"
#include "c_wave.h"

namespace {

const kvcom::ClassTemplate kClasses[] = {
    {L"Wave Class", CLSID_Wave, &kvcom::CreateObject<CWave>},
};

}  // namespace

KVCOM_EXPORT_MODULE(kClasses)
