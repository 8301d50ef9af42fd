// The component object of the class VolControl: a facade over the volume implementation
// chosen when it is made. Every interface method passes its arguments unchanged to the
// implementation's operation of the same name; without an implementation each answers
// E_FAIL and touches nothing. Reference counting and aggregation come from the base.
#pragma once

#include <memory>

#include "karvo/components/vol_control.h"
#include "vol_ctrl_base.h"

class CVolControl final : public IMicBoostCtrl,
                          public IVolControl,
                          public IDeviceSel,
                          public IVolControl2,
                          public kvcom::CUnknown {
public:
    // The class factory's constructor: picks the implementation (it never fails).
    CVolControl(IUnknown* outer, HRESULT* hr);
    CVolControl(IUnknown* outer, std::unique_ptr<CVolCtrlBase> impl);

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IVolControl
    HRESULT GetMixerVol(ULONG* Vol) override;
    HRESULT SetMixerVol(ULONG Vol) override;
    HRESULT GetMixerVolumeMute(LONG* bMute) override;
    HRESULT SetMixerVolumeMute(LONG isMute) override;
    HRESULT GetRecMicVol(ULONG* Vol) override;
    HRESULT SetRecMicVol(ULONG pValue) override;
    HRESULT GetRecMicMute(LONG* bMute) override;
    HRESULT SetRecMicMute(LONG isMute) override;
    HRESULT SetPlayMicVol(ULONG Value) override;
    HRESULT GetPlayMicVol(ULONG* Vol) override;
    HRESULT SetPlayMicMute(LONG isMute) override;
    HRESULT GetPlayMicMute(LONG* bMute) override;
    // IMicBoostCtrl
    HRESULT IsSupportRecMicBoost(LONG* pBSupport) override;
    HRESULT GetRecMicBoost(LONG* Boost) override;
    HRESULT SetRecMicBoost(LONG isBoost) override;
    HRESULT IsSupportPlayMicBoost(LONG* pBSupport) override;
    HRESULT GetPlayMicBoost(LONG* Boost) override;
    HRESULT SetPlayMicBoost(LONG isBoost) override;
    // IDeviceSel
    HRESULT SelectPlayDevice(const wchar_t* name) override;
    HRESULT SelectRecDevice(const wchar_t* name) override;
    // IVolControl2
    HRESULT SetRecLineMute(const wchar_t* name, LONG isMute) override;
    HRESULT GetRecLineMute(const wchar_t* name, LONG* bMute) override;
    HRESULT SetRecLineVol(const wchar_t* name, ULONG Vol) override;
    HRESULT GetRecLineVol(const wchar_t* name, ULONG* Vol) override;
    HRESULT SetPlayLineMute(const wchar_t* name, LONG isMute) override;
    HRESULT GetPlayLineMute(const wchar_t* name, LONG* bMute) override;
    HRESULT SetPlayLineVol(const wchar_t* name, ULONG Vol) override;
    HRESULT GetPlayLineVol(const wchar_t* name, ULONG* Vol) override;

private:
    template <typename... Parameters, typename... Arguments>
    HRESULT Forward(HRESULT (CVolCtrlBase::*operation)(Parameters...), Arguments... arguments) {
        return m_impl ? (m_impl.get()->*operation)(arguments...) : E_FAIL;
    }

    std::unique_ptr<CVolCtrlBase> m_impl;   // empty when no implementation could be made
};
