/*
 * Answers volume, boost and device calls from plain fields, which a test sets beforehand and reads
 * back afterwards. Getters copy a field out and refuse a null pointer. The setters here store the
 * value and append a line to calls, while choosing a device leaves just the line. Reading the
 * monitor mute is logged as well, so its place among the writes can be checked.
 */
#include "support/fake_volume.h"

#include "karvo/text_codec.h"

namespace lobby::test {

HRESULT FakeVolume::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    // IUnknown is reached through three bases; answering with the IVolControl one each time keeps
    // the object's COM identity the same.
    if (iid == IID_IUnknown || iid == IID_IVolControl) {
        *object = static_cast<IVolControl*>(this);
    } else if (iid == IID_IMicBoostCtrl) {
        *object = static_cast<IMicBoostCtrl*>(this);
    } else if (iid == IID_IDeviceSel) {
        *object = static_cast<IDeviceSel*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT FakeVolume::Get(ULONG* out, ULONG value) const {
    if (out == nullptr) return E_POINTER;
    *out = value;
    return S_OK;
}

HRESULT FakeVolume::GetLong(LONG* out, LONG value) const {
    if (out == nullptr) return E_POINTER;
    *out = value;
    return S_OK;
}

HRESULT FakeVolume::Set(const char* name, ULONG& field, ULONG value) {
    field = value;
    calls.push_back(std::string(name) + " " + std::to_string(value));
    return S_OK;
}

HRESULT FakeVolume::SetPlayMicVol(ULONG volume) {
    // S_FALSE still passes SUCCEEDED(), so a caller must compare with S_OK to notice that nothing
    // was stored or logged.
    if (!monitorSettable) return S_FALSE;
    return Set("SetPlayMicVol", monitor, volume);
}

HRESULT FakeVolume::SetPlayMicMute(LONG mute) {
    monitorMute = mute;
    calls.push_back("SetPlayMicMute " + std::to_string(mute));
    return S_OK;
}

HRESULT FakeVolume::GetPlayMicMute(LONG* mute) {
    calls.push_back("GetPlayMicMute");
    return GetLong(mute, monitorMute);
}

HRESULT FakeVolume::SetRecMicBoost(LONG on) {
    boost = on;
    calls.push_back("SetRecMicBoost " + std::to_string(on));
    return S_OK;
}

HRESULT FakeVolume::SelectPlayDevice(const wchar_t* name) {
    calls.push_back("SelectPlayDevice " + karvo::WideToUtf8(name != nullptr ? name : L""));
    return S_OK;
}

HRESULT FakeVolume::SelectRecDevice(const wchar_t* name) {
    calls.push_back("SelectRecDevice " + karvo::WideToUtf8(name != nullptr ? name : L""));
    return S_OK;
}

}  // namespace lobby::test
