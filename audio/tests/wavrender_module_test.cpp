// WavRender as the programs load it: every slot of IWave, IDispatch's included, called
// by its number, does what the contract says on a real file and the private daemon.
#include <chrono>
#include <thread>

#include "karvo/components/wave.h"
#include "karvo/text_codec.h"
#include "karvo/audio/testing/pulse_daemon.h"
#include "module_support.h"
#include "karvo/testing/temp_folder.h"
#include "wave_bytes.h"

namespace {

using namespace wave_bytes;

// 16-bit stereo at 8000 Hz: B bytes a second.
constexpr int kB = 32000;

// googletest builds a new fixture for each test, and its members are destroyed in reverse order:
// the folder first, then the module, then the daemon. The daemon therefore outlives the module,
// and every interface a test obtains has to be released inside that test.
class WavRenderModuleTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test goes on without its
    // daemon.
    void SetUp() override { ASSERT_TRUE(m_daemon.Start()) << m_daemon.Error(); }

    karvo::audio::testing::PrivatePulseDaemon m_daemon;
    PluginModule m_module{KARVO_WAVRENDER_MODULE};
    TempFolder m_folder;
};

TEST_F(WavRenderModuleTest, ModuleExportsOnlyTheFourFunctions) {
    ASSERT_TRUE(m_module.Loaded());
    // This is a check by sample: a mangled C++ function name must not be found among the exports.
    EXPECT_FALSE(m_module.Exports("_ZN5karvo4wave8ReadWaveERNS0_10ByteSourceEm"));
}

TEST_F(WavRenderModuleTest, ComRulesHold) {
    ExpectComRules(m_module, CLSID_Wave, IID_IWave);
    IWave* wave = nullptr;
    ASSERT_EQ(m_module.Create(CLSID_Wave, nullptr, IID_IWave, reinterpret_cast<void**>(&wave)), S_OK);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(wave->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(static_cast<void*>(dispatch), static_cast<void*>(wave));   // one interface
    // QueryInterface added a reference to the same object, so it must be given back before the
    // final Release can return 0.
    dispatch->Release();
    EXPECT_EQ(wave->Release(), 0u);
}

// Slots 0 to 2 belong to IUnknown, 3 to 6 to IDispatch, and IWave's own start at 7. Calling by
// number catches a reordered method, which a call by name would compile straight past.
TEST_F(WavRenderModuleTest, EverySlotDoesItsPart) {
    ASSERT_TRUE(m_module.Loaded());
    IWave* wave = nullptr;
    ASSERT_EQ(m_module.Create(CLSID_Wave, nullptr, IID_IWave, reinterpret_cast<void**>(&wave)), S_OK);

    // IDispatch: no type information; names give the dispatch ids.
    UINT count = 7;
    // The 7 stored beforehand shows that the call really writes the 0.
    EXPECT_EQ(CallSlot(wave, 3, &count), S_OK);   // GetTypeInfoCount
    EXPECT_EQ(count, 0u);
    // A non-null start value proves that the failing call clears its output.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(CallSlot(wave, 4, UINT{0}, LCID{0}, &info), DISP_E_BADINDEX);   // GetTypeInfo
    EXPECT_EQ(info, nullptr);
    const wchar_t* names[] = {L"GetPCMBuffer", L"pause", L"Rewind"};
    // The ids keep no fixed distance from the slots: Pause is slot 11 with id 5, GetPCMBuffer slot
    // 19 with id 14. The lower-case "pause" must still be found, and an unknown name must
    // overwrite the id with DISPID_UNKNOWN.
    const DISPID ids[] = {14, 5, DISPID_UNKNOWN};
    for (int i = 0; i < 3; ++i) {
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(names[i]);
        EXPECT_EQ(CallSlot(wave, 5, &GUID_NULL, &name, UINT{1}, LCID{0}, &id),   // GetIDsOfNames
                  ids[i] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK);
        EXPECT_EQ(id, ids[i]);
    }
    EXPECT_EQ(CallSlot(wave, 6, DISPID{3}, &GUID_NULL, LCID{0}, WORD{1}, static_cast<DISPPARAMS*>(nullptr),
                       static_cast<VARIANT*>(nullptr), static_cast<EXCEPINFO*>(nullptr), static_cast<UINT*>(nullptr)),
              E_NOTIMPL);   // Invoke

    // IWave, on 3.5 s of sound.
    ASSERT_TRUE(WriteFile(m_folder.File("take.wav"), PlainWave(Samples(3 * kB + kB / 2))));
    std::wstring path = karvo::Utf8ToWide(m_folder.File("take.wav"));
    BSTR file = path.data();
    LONG value = 0;
    EXPECT_EQ(CallSlot(wave, 7, &file), S_OK);   // Load
    EXPECT_EQ(CallSlot(wave, 13, &value), S_OK);   // GetTotalTime
    // 3 * 32000 + 16000 = 112000 bytes last 3.5 s; the total is given in whole seconds, rounded
    // down.
    EXPECT_EQ(value, 3);
    EXPECT_EQ(CallSlot(wave, 15, LONG{3}), S_OK);   // SetEndPlayTime
    EXPECT_EQ(CallSlot(wave, 14, LONG{1}), S_OK);   // SetBeginPlayTime
    BYTE* buffer = nullptr;
    int length = 0, rate = 0;
    EXPECT_EQ(CallSlot(wave, 19, &buffer, &length, &rate), S_OK);   // GetPCMBuffer
    // The cut starts at byte 32000 and has 112000 - 32000 = 80000 bytes. An end of 3, equal to the
    // total time, thus reaches the end of the data and keeps the last half second.
    EXPECT_EQ(length, 2 * kB + kB / 2);
    EXPECT_EQ(rate, 8000);
    ASSERT_NE(buffer, nullptr);
    // The expected byte is 32000 mod 256, which is 0 since 32000 = 125 * 256.
    EXPECT_EQ(buffer[0], static_cast<BYTE>(kB));
    std::wstring cutPath = karvo::Utf8ToWide(m_folder.File("cut.wav"));
    BSTR cut = cutPath.data();
    EXPECT_EQ(CallSlot(wave, 16, &cut), S_OK);   // SaveCutWavFile
    EXPECT_EQ(FileText(m_folder.File("cut.wav")).size(), 44u + 2 * kB + kB / 2);
    std::wstring wholePath = karvo::Utf8ToWide(m_folder.File("whole.wav"));
    BSTR whole = wholePath.data();
    EXPECT_EQ(CallSlot(wave, 8, &whole), S_OK);   // Save
    // Save ignores the play range still set from above and must reproduce the loaded file byte for
    // byte.
    EXPECT_EQ(FileText(m_folder.File("whole.wav")), PlainWave(Samples(3 * kB + kB / 2)));

    EXPECT_EQ(CallSlot(wave, 9), S_OK);   // Play
    EXPECT_EQ(CallSlot(wave, 12, &value), S_OK);   // GetPlayStatus
    // The status is read right after each call with no wait, so Play, Pause and Stop must have
    // changed it by the time they return.
    EXPECT_EQ(value, kWavePlaying);
    EXPECT_EQ(CallSlot(wave, 11), S_OK);   // Pause
    EXPECT_EQ(wave->GetPlayStatus(&value), S_OK);
    EXPECT_EQ(value, kWavePaused);
    EXPECT_EQ(CallSlot(wave, 10), S_OK);   // Stop
    EXPECT_EQ(wave->GetPlayStatus(&value), S_OK);
    EXPECT_EQ(value, kWaveStopped);

    // The text is passed as 16-bit units, not as wchar_t, which is 32 bits wide on Linux.
    unsigned short mp3[] = {'a', '.', 'm', 'p', '3', 0};
    EXPECT_EQ(CallSlot(wave, 17, mp3), S_FALSE);   // SaveAsMp3
    int percent = 7;
    EXPECT_EQ(CallSlot(wave, 18, &percent), S_OK);   // GetConverMp3Percent
    EXPECT_EQ(percent, 0);

    EXPECT_EQ(wave->Load(nullptr), E_POINTER);
    BSTR none = nullptr;
    // Both forms of a missing path are refused alike: a null address, and the address of a null
    // BSTR.
    EXPECT_EQ(wave->Save(&none), E_POINTER);
    EXPECT_EQ(wave->Release(), 0u);
}

}  // namespace
