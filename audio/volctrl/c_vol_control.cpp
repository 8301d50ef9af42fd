/*
 * Offers four COM interfaces on one object and hands their calls to a single volume
 * implementation. The constructor fills m_impl and nothing replaces it later, so an object keeps
 * its implementation for life. A client reaches the methods through NonDelegatingQueryInterface;
 * each method gives Forward a pointer to a CVolCtrlBase member, and Forward makes the virtual call
 * or returns E_FAIL when m_impl is empty. Arguments are not checked here, so null pointers and
 * out-of-range values reach the implementation as they came.
 */
#include "c_vol_control.h"

#include <new>

#include "vol_ctrl_choice.h"

// The HRESULT argument is left unnamed and unwritten, so the factory gets no word of an
// implementation that could not be allocated; a caller notices only when the methods fail.
CVolControl::CVolControl(IUnknown* outer, HRESULT*) : CUnknown(outer) {
    try {
        m_impl = CreateVolCtrlImpl();
    } catch (const std::bad_alloc&) {
        m_impl.reset();   // the object still exists; its methods answer E_FAIL
    }
}

// Takes ownership of an implementation made elsewhere, bypassing the environment variable and the
// server probe. A null one is accepted and gives an object whose methods return E_FAIL.
CVolControl::CVolControl(IUnknown* outer, std::unique_ptr<CVolCtrlBase> impl)
    : CUnknown(outer), m_impl(std::move(impl)) {}

// Each interface is a separate base with its own vtable pointer, so the cast must name exactly the
// interface asked for. Another cast would compile, but the client would then call the wrong slots.
HRESULT CVolControl::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IMicBoostCtrl) return kvcom::GetInterface(static_cast<IMicBoostCtrl*>(this), object);
    if (iid == IID_IVolControl) return kvcom::GetInterface(static_cast<IVolControl*>(this), object);
    if (iid == IID_IDeviceSel) return kvcom::GetInterface(static_cast<IDeviceSel*>(this), object);
    if (iid == IID_IVolControl2) return kvcom::GetInterface(static_cast<IVolControl2*>(this), object);
    // An object of its own answers IUnknown with its first interface; an aggregated one
    // must give its outer object the inner unknown.
    if (iid == IID_IUnknown && GetOwner() == InnerUnknown())
        return kvcom::GetInterface(static_cast<IMicBoostCtrl*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// The compiler cannot catch a wrong operation of the same signature here: GetMixerVol and
// GetRecMicVol both take a ULONG*, so a mistyped name would silently read another volume.
HRESULT CVolControl::GetMixerVol(ULONG* Vol) { return Forward(&CVolCtrlBase::GetMixerVol, Vol); }
HRESULT CVolControl::SetMixerVol(ULONG Vol) { return Forward(&CVolCtrlBase::SetMixerVol, Vol); }
HRESULT CVolControl::GetMixerVolumeMute(LONG* bMute) { return Forward(&CVolCtrlBase::GetMixerVolumeMute, bMute); }
HRESULT CVolControl::SetMixerVolumeMute(LONG isMute) { return Forward(&CVolCtrlBase::SetMixerVolumeMute, isMute); }
HRESULT CVolControl::GetRecMicVol(ULONG* Vol) { return Forward(&CVolCtrlBase::GetRecMicVol, Vol); }
HRESULT CVolControl::SetRecMicVol(ULONG pValue) { return Forward(&CVolCtrlBase::SetRecMicVol, pValue); }
HRESULT CVolControl::GetRecMicMute(LONG* bMute) { return Forward(&CVolCtrlBase::GetRecMicMute, bMute); }
HRESULT CVolControl::SetRecMicMute(LONG isMute) { return Forward(&CVolCtrlBase::SetRecMicMute, isMute); }
HRESULT CVolControl::SetPlayMicVol(ULONG Value) { return Forward(&CVolCtrlBase::SetPlayMicVol, Value); }
HRESULT CVolControl::GetPlayMicVol(ULONG* Vol) { return Forward(&CVolCtrlBase::GetPlayMicVol, Vol); }
HRESULT CVolControl::SetPlayMicMute(LONG isMute) { return Forward(&CVolCtrlBase::SetPlayMicMute, isMute); }
HRESULT CVolControl::GetPlayMicMute(LONG* bMute) { return Forward(&CVolCtrlBase::GetPlayMicMute, bMute); }

HRESULT CVolControl::IsSupportRecMicBoost(LONG* pBSupport) {
    return Forward(&CVolCtrlBase::IsSupportRecMicBoost, pBSupport);
}
HRESULT CVolControl::GetRecMicBoost(LONG* Boost) { return Forward(&CVolCtrlBase::GetRecMicBoost, Boost); }
HRESULT CVolControl::SetRecMicBoost(LONG isBoost) { return Forward(&CVolCtrlBase::SetRecMicBoost, isBoost); }
HRESULT CVolControl::IsSupportPlayMicBoost(LONG* pBSupport) {
    return Forward(&CVolCtrlBase::IsSupportPlayMicBoost, pBSupport);
}
HRESULT CVolControl::GetPlayMicBoost(LONG* Boost) { return Forward(&CVolCtrlBase::GetPlayMicBoost, Boost); }
HRESULT CVolControl::SetPlayMicBoost(LONG isBoost) { return Forward(&CVolCtrlBase::SetPlayMicBoost, isBoost); }

// Only the pointer is passed on and no copy of the text is made here, so the caller's name must
// stay valid for the whole call.
HRESULT CVolControl::SelectPlayDevice(const wchar_t* name) { return Forward(&CVolCtrlBase::SelectPlayDevice, name); }
HRESULT CVolControl::SelectRecDevice(const wchar_t* name) { return Forward(&CVolCtrlBase::SelectRecDevice, name); }

// Forward deduces argument types apart from the operation's parameter types, so LONG converts to
// ULONG unnoticed. Naming SetRecLineVol here would compile and turn a mute of 1 into a volume of
// 1; the getters are guarded by their differing pointer types.
HRESULT CVolControl::SetRecLineMute(const wchar_t* name, LONG isMute) {
    return Forward(&CVolCtrlBase::SetRecLineMute, name, isMute);
}
HRESULT CVolControl::GetRecLineMute(const wchar_t* name, LONG* bMute) {
    return Forward(&CVolCtrlBase::GetRecLineMute, name, bMute);
}
HRESULT CVolControl::SetRecLineVol(const wchar_t* name, ULONG Vol) {
    return Forward(&CVolCtrlBase::SetRecLineVol, name, Vol);
}
HRESULT CVolControl::GetRecLineVol(const wchar_t* name, ULONG* Vol) {
    return Forward(&CVolCtrlBase::GetRecLineVol, name, Vol);
}
HRESULT CVolControl::SetPlayLineMute(const wchar_t* name, LONG isMute) {
    return Forward(&CVolCtrlBase::SetPlayLineMute, name, isMute);
}
HRESULT CVolControl::GetPlayLineMute(const wchar_t* name, LONG* bMute) {
    return Forward(&CVolCtrlBase::GetPlayLineMute, name, bMute);
}
HRESULT CVolControl::SetPlayLineVol(const wchar_t* name, ULONG Vol) {
    return Forward(&CVolCtrlBase::SetPlayLineVol, name, Vol);
}
HRESULT CVolControl::GetPlayLineVol(const wchar_t* name, ULONG* Vol) {
    return Forward(&CVolCtrlBase::GetPlayLineVol, name, Vol);
}
