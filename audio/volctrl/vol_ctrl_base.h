// The operations both volume implementations fill in. The volume object's interfaces
// pass every call here unchanged. Volumes are 0..65535; mutes, boosts and support
// flags 0 or nonzero (getters deliver 0 or 1); names are wide texts.
#pragma once

#include "kvcom/types.h"

// CVolControl reaches these operations by member pointer, so their order is no part of the COM
// interfaces' slot layout. A new pure operation must be implemented in both CVolCtrlXP and
// CVolCtrlVista, since CreateVolCtrlImpl could not create a class that is still abstract.
class CVolCtrlBase {
public:
    // Must be virtual, because CVolControl destroys the implementation through a unique_ptr to
    // this base.
    virtual ~CVolCtrlBase() = default;

    // The facade checks no pointers, so each getter has to deal with a null output itself.
    virtual HRESULT GetMixerVol(ULONG* Vol) = 0;
    virtual HRESULT SetMixerVol(ULONG Vol) = 0;
    virtual HRESULT GetMixerVolumeMute(LONG* bMute) = 0;
    virtual HRESULT SetMixerVolumeMute(LONG isMute) = 0;
    virtual HRESULT GetRecMicVol(ULONG* Vol) = 0;
    virtual HRESULT SetRecMicVol(ULONG pValue) = 0;
    virtual HRESULT GetRecMicMute(LONG* bMute) = 0;
    virtual HRESULT SetRecMicMute(LONG isMute) = 0;
    virtual HRESULT SetPlayMicVol(ULONG Value) = 0;
    virtual HRESULT GetPlayMicVol(ULONG* Vol) = 0;
    virtual HRESULT SetPlayMicMute(LONG isMute) = 0;
    virtual HRESULT GetPlayMicMute(LONG* bMute) = 0;
    virtual HRESULT IsSupportPlayMicBoost(LONG* pBSupport) = 0;
    virtual HRESULT GetPlayMicBoost(LONG* Boost) = 0;
    virtual HRESULT SetPlayMicBoost(LONG isBoost) = 0;
    virtual HRESULT IsSupportRecMicBoost(LONG* pBSupport) = 0;
    virtual HRESULT GetRecMicBoost(LONG* Boost) = 0;
    virtual HRESULT SetRecMicBoost(LONG isBoost) = 0;
    virtual HRESULT SelectPlayDevice(const wchar_t* name) = 0;
    virtual HRESULT SelectRecDevice(const wchar_t* name) = 0;
    // Line names also arrive unchecked and may be null. They are wide texts, which NameText turns
    // into the mixer's UTF-8 form.
    virtual HRESULT SetRecLineMute(const wchar_t* name, LONG isMute) = 0;
    virtual HRESULT GetRecLineMute(const wchar_t* name, LONG* bMute) = 0;
    virtual HRESULT SetPlayLineMute(const wchar_t* name, LONG isMute) = 0;
    virtual HRESULT GetPlayLineMute(const wchar_t* name, LONG* bMute) = 0;
    virtual HRESULT SetRecLineVol(const wchar_t* name, ULONG Vol) = 0;
    virtual HRESULT GetRecLineVol(const wchar_t* name, ULONG* Vol) = 0;
    virtual HRESULT SetPlayLineVol(const wchar_t* name, ULONG Vol) = 0;
    virtual HRESULT GetPlayLineVol(const wchar_t* name, ULONG* Vol) = 0;
};
