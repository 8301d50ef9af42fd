// The component object of the class Wave: IWave (and IDispatch, the same interface) over
// the wave object's logic. Paths arrive as pointers to wide texts. Reference counting
// and aggregation come from the base.
#pragma once

#include "karvo/components/wave.h"
#include "wave_object.h"

class CWave final : public IWave, public kvcom::CUnknown {
public:
    CWave(IUnknown* outer, HRESULT* hr);

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IDispatch: no type information here; names give the dispatch ids of the methods.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;

    // IWave
    HRESULT Load(BSTR* lpszFilePath) override;
    HRESULT Save(BSTR* lpszFilePath) override;
    HRESULT Play() override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT GetPlayStatus(LONG* nStatus) override;
    HRESULT GetTotalTime(LONG* nTotalTime) override;
    HRESULT SetBeginPlayTime(LONG nBeginTime) override;
    HRESULT SetEndPlayTime(LONG nEndTime) override;
    HRESULT SaveCutWavFile(BSTR* lpszFilePath) override;
    HRESULT SaveAsMp3(unsigned short* Mp3FileName) override;
    HRESULT GetConverMp3Percent(int* c_per) override;
    HRESULT GetPCMBuffer(BYTE** pPCMBuffer, int* BufferLen, int* sampleRate) override;

private:
    karvo::wave::WaveObject m_wave;
};
