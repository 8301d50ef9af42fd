// The volume object of KarvoVolCtrl as its callers see it: its class id and its four
// interfaces, whose method order is the calling contract. Volumes are 0..65535; mutes,
// boosts and support flags 0 or nonzero (getters deliver 0 or 1); device and line names
// are wide texts.
#pragma once

#include "kvcom/unknown.h"

inline constexpr CLSID CLSID_VolControl = kvcom::GuidLiteral("2E07B464-A219-43E3-B598-637DABF7807D");
inline constexpr IID IID_IVolControl = kvcom::GuidLiteral("B5BEFF41-2AE2-4350-99B2-AA712983AE50");
inline constexpr IID IID_IMicBoostCtrl = kvcom::GuidLiteral("46485E3A-D0CA-4DBE-8425-425F3F78E0AD");
inline constexpr IID IID_IDeviceSel = kvcom::GuidLiteral("B8F4A146-2739-4F43-B856-51A8F93CDDE5");
inline constexpr IID IID_IVolControl2 = kvcom::GuidLiteral("69EAB087-2E9D-4962-9F0A-0C452B62DC53");

// Master playback, microphone recording and microphone monitor (the microphone heard
// in the playback mix).
struct IVolControl : IUnknown {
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

protected:
    ~IVolControl() = default;
};

struct IMicBoostCtrl : IUnknown {
    virtual HRESULT IsSupportRecMicBoost(LONG* pBSupport) = 0;
    virtual HRESULT GetRecMicBoost(LONG* Boost) = 0;
    virtual HRESULT SetRecMicBoost(LONG isBoost) = 0;
    virtual HRESULT IsSupportPlayMicBoost(LONG* pBSupport) = 0;
    virtual HRESULT GetPlayMicBoost(LONG* Boost) = 0;
    virtual HRESULT SetPlayMicBoost(LONG isBoost) = 0;

protected:
    ~IMicBoostCtrl() = default;
};

// Makes the playback or recording device with that name (or part of it) the one the
// other interfaces act on.
struct IDeviceSel : IUnknown {
    virtual HRESULT SelectPlayDevice(const wchar_t* name) = 0;
    virtual HRESULT SelectRecDevice(const wchar_t* name) = 0;

protected:
    ~IDeviceSel() = default;
};

// Named lines of the recording and playback side.
struct IVolControl2 : IUnknown {
    virtual HRESULT SetRecLineMute(const wchar_t* name, LONG isMute) = 0;
    virtual HRESULT GetRecLineMute(const wchar_t* name, LONG* bMute) = 0;
    virtual HRESULT SetRecLineVol(const wchar_t* name, ULONG Vol) = 0;
    virtual HRESULT GetRecLineVol(const wchar_t* name, ULONG* Vol) = 0;
    virtual HRESULT SetPlayLineMute(const wchar_t* name, LONG isMute) = 0;
    virtual HRESULT GetPlayLineMute(const wchar_t* name, LONG* bMute) = 0;
    virtual HRESULT SetPlayLineVol(const wchar_t* name, ULONG Vol) = 0;
    virtual HRESULT GetPlayLineVol(const wchar_t* name, ULONG* Vol) = 0;

protected:
    ~IVolControl2() = default;
};
