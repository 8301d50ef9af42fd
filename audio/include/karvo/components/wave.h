// The wave object of WavRender as its callers see it: its class id and its dual
// interface IWave, whose method order after IDispatch's is the calling contract. Times
// are whole seconds; paths are wide texts.
#pragma once

#include <cstdint>

#include "karvo/components/dispatch.h"

inline constexpr CLSID CLSID_Wave = kvcom::GuidLiteral("9D544A07-A82C-4FD3-885F-15C155596909");
inline constexpr IID IID_IWave = kvcom::GuidLiteral("F3B2EF23-5C57-439E-B270-49485135791A");

using BYTE = uint8_t;

// Play states GetPlayStatus reports.
inline constexpr LONG kWavePlaying = 1;
inline constexpr LONG kWavePaused = 2;
inline constexpr LONG kWaveStopped = 3;

struct IWave : IDispatch {
    virtual HRESULT Load(BSTR* lpszFilePath) = 0;   // S_OK, also when nothing could be loaded
    virtual HRESULT Save(BSTR* lpszFilePath) = 0;   // S_FALSE when the file cannot be written
    virtual HRESULT Play() = 0;                     // S_FALSE when the device refused
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT GetPlayStatus(LONG* nStatus) = 0;
    virtual HRESULT GetTotalTime(LONG* nTotalTime) = 0;
    virtual HRESULT SetBeginPlayTime(LONG nBeginTime) = 0;
    virtual HRESULT SetEndPlayTime(LONG nEndTime) = 0;
    virtual HRESULT SaveCutWavFile(BSTR* lpszFilePath) = 0;
    virtual HRESULT SaveAsMp3(unsigned short* Mp3FileName) = 0;   // does nothing: S_FALSE
    virtual HRESULT GetConverMp3Percent(int* c_per) = 0;
    // A pointer into the object's own data at the range's start (valid until the next
    // Load or the object's end; not the caller's to free), its length in bytes and the
    // sample rate.
    virtual HRESULT GetPCMBuffer(BYTE** pPCMBuffer, int* BufferLen, int* sampleRate) = 0;

protected:
    ~IWave() = default;
};
