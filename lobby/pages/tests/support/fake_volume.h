// A volume object for the pages' tests of what the sound card's own mixer holds (the
// microphone monitor line and its mute, the recording boost), which null sound devices do
// not have: it keeps the values and records the calls, behind the real interfaces.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "karvo/components/vol_control.h"

namespace lobby::test {

class FakeVolume final : public IVolControl, public IMicBoostCtrl, public IDeviceSel {
public:
    // IUnknown, through each interface.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return --m_references; }   // the test owns it

    HRESULT GetMixerVol(ULONG* volume) override { return Get(volume, mixer); }
    HRESULT SetMixerVol(ULONG volume) override { return Set("SetMixerVol", mixer, volume); }
    HRESULT GetMixerVolumeMute(LONG* mute) override { return GetLong(mute, 0); }
    HRESULT SetMixerVolumeMute(LONG) override { return S_OK; }
    HRESULT GetRecMicVol(ULONG* volume) override { return Get(volume, recording); }
    HRESULT SetRecMicVol(ULONG volume) override { return Set("SetRecMicVol", recording, volume); }
    HRESULT GetRecMicMute(LONG* mute) override { return GetLong(mute, 0); }
    HRESULT SetRecMicMute(LONG) override { return S_OK; }
    HRESULT SetPlayMicVol(ULONG volume) override;
    HRESULT GetPlayMicVol(ULONG* volume) override { return Get(volume, monitor); }
    HRESULT SetPlayMicMute(LONG mute) override;
    HRESULT GetPlayMicMute(LONG* mute) override;

    HRESULT IsSupportRecMicBoost(LONG* supported) override { return GetLong(supported, boostSupported ? 1 : 0); }
    HRESULT GetRecMicBoost(LONG* on) override { return GetLong(on, boost); }
    HRESULT SetRecMicBoost(LONG on) override;
    HRESULT IsSupportPlayMicBoost(LONG* supported) override { return GetLong(supported, 0); }
    HRESULT GetPlayMicBoost(LONG* on) override { return GetLong(on, 0); }
    HRESULT SetPlayMicBoost(LONG) override { return E_NOTIMPL; }

    HRESULT SelectPlayDevice(const wchar_t* name) override;
    HRESULT SelectRecDevice(const wchar_t* name) override;

    // What the card holds; the test sets them first.
    ULONG mixer = 30000;
    ULONG recording = 0;
    ULONG monitor = 0;
    LONG monitorMute = 0;
    bool monitorSettable = true;
    bool boostSupported = true;
    LONG boost = 0;
    // The calls that change the card, in order ("SetPlayMicMute 0", "SetRecMicBoost 1").
    std::vector<std::string> calls;

private:
    HRESULT Get(ULONG* out, ULONG value) const;
    HRESULT GetLong(LONG* out, LONG value) const;
    HRESULT Set(const char* name, ULONG& field, ULONG value);

    std::atomic<ULONG> m_references{1};
};

}  // namespace lobby::test
