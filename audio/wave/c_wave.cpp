/*
 * Wraps a wave player and converter, m_wave, as a COM object. Interface queries are answered here
 * or passed to CUnknown, the dispatch part turns method names into ids, and the IWave methods hand
 * their arguments to m_wave and return its result. The object holds no playback state in the code
 * here.
 */
#include "c_wave.h"

#include <cwchar>

namespace {

// The dispatch ids of IWave's methods (6 is not used).
struct DispatchName {
    const wchar_t* name;
    DISPID id;
};
constexpr DispatchName kDispatchNames[] = {
    {L"Load", 1},          {L"Save", 2},           {L"Play", 3},
    {L"Stop", 4},          {L"Pause", 5},          {L"GetPlayStatus", 7},
    {L"GetTotalTime", 8},  {L"SetBeginPlayTime", 9}, {L"SetEndPlayTime", 10},
    {L"SaveCutWavFile", 11}, {L"SaveAsMp3", 12},   {L"GetConverMp3Percent", 13},
    {L"GetPCMBuffer", 14},
};

// Automation compares names without letter case.
bool SameName(const wchar_t* a, const wchar_t* b) {
    // The loop ends at the first difference or at the end of the shorter name. The last comparison
    // then holds only if both have ended, so "Play" does not match "PlayX".
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b)) return false;
    return *a == *b;
}

}  // namespace

CWave::CWave(IUnknown* outer, HRESULT*) : CUnknown(outer) {}

HRESULT CWave::NonDelegatingQueryInterface(REFIID iid, void** object) {
    // Both interfaces are given out through the one IWave pointer.
    if (iid == IID_IWave || iid == IID_IDispatch) return kvcom::GetInterface(static_cast<IWave*>(this), object);
    // An object of its own answers IUnknown with its interface; an aggregated one must
    // give its outer object the inner unknown.
    if (iid == IID_IUnknown && GetOwner() == InnerUnknown())
        return kvcom::GetInterface(static_cast<IWave*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// Reports no type information, which is why GetTypeInfo refuses any index.
HRESULT CWave::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CWave::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    return DISP_E_BADINDEX;
}

// Ids are filled even when the result is an error. For "Play" with one parameter name they are 3
// and DISPID_UNKNOWN, and the result is DISP_E_UNKNOWNNAME. A count of 0 succeeds.
HRESULT CWave::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        // Only the first name is a method's; the others would name its parameters.
        if (i == 0 && names[0]) {
            for (const DispatchName& entry : kDispatchNames)
                if (SameName(names[0], entry.name)) ids[0] = entry.id;
        }
        if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

HRESULT CWave::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }

// Only the outer pointer is tested, as it is dereferenced here; the string it points to goes on
// unchecked, even when null.
HRESULT CWave::Load(BSTR* lpszFilePath) { return lpszFilePath ? m_wave.Load(*lpszFilePath) : E_POINTER; }
HRESULT CWave::Save(BSTR* lpszFilePath) { return lpszFilePath ? m_wave.Save(*lpszFilePath) : E_POINTER; }
HRESULT CWave::Play() { return m_wave.Play(); }
HRESULT CWave::Stop() { return m_wave.Stop(); }
HRESULT CWave::Pause() { return m_wave.Pause(); }
HRESULT CWave::GetPlayStatus(LONG* nStatus) { return m_wave.GetPlayStatus(nStatus); }
HRESULT CWave::GetTotalTime(LONG* nTotalTime) { return m_wave.GetTotalTime(nTotalTime); }
HRESULT CWave::SetBeginPlayTime(LONG nBeginTime) { return m_wave.SetBeginPlayTime(nBeginTime); }
HRESULT CWave::SetEndPlayTime(LONG nEndTime) { return m_wave.SetEndPlayTime(nEndTime); }
HRESULT CWave::SaveCutWavFile(BSTR* lpszFilePath) {
    return lpszFilePath ? m_wave.SaveCutWavFile(*lpszFilePath) : E_POINTER;
}
// Takes the name directly and not through a pointer to a string, so there is nothing to
// dereference and a null goes on to m_wave.
HRESULT CWave::SaveAsMp3(unsigned short* Mp3FileName) { return m_wave.SaveAsMp3(Mp3FileName); }
HRESULT CWave::GetConverMp3Percent(int* c_per) { return m_wave.GetConverMp3Percent(c_per); }
HRESULT CWave::GetPCMBuffer(BYTE** pPCMBuffer, int* BufferLen, int* sampleRate) {
    return m_wave.GetPCMBuffer(pPCMBuffer, BufferLen, sampleRate);
}
