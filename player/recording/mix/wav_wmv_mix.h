// WavWmvMix: one music video of a saved recording. The recording's video, the saved
// mix and the lyric file go through a graph (sound and video sources, the lyric blend
// filter, the WMV writer) into the output file, on the mix worker.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "karvo/media/graph_interfaces.h"
#include "mix_manager.h"

namespace kvgdi {
class Font;
}

class WavWmvMix : public IMix {
public:
    // The caption font is the application's second family at 30 pixels.
    WavWmvMix(std::wstring videoPath, std::wstring audioPath, std::wstring lyricPath, std::wstring outputPath,
              int multipass, const std::wstring& fontFamily);
    // Releases the control, the seeking and the graph, then the font the filter drew with.
    ~WavWmvMix() override;

    bool Run() override;
    double GetProgress() override { return static_cast<double>(m_progress.load()); }
    int GetReserved() override { return 0; }
    bool HasEnded() const override { return m_ended.load(); }

    // Builds and runs the graph and waits for it: 1 once it ran, else the failing result
    // of the build (its progress then stays where it was).
    HRESULT Mix();
    // The profile of the music video, in the program folder.
    static std::wstring GetProfilePath();

private:
    // Raises the progress as the writer gets on; ends at the end of the file (100), past
    // the sound's length (100), or when the graph aborts (the job failed: below 100).
    void WaitForCompletion();
    void SetupLyricFilter(IBaseFilter* lyricFilter);
    void ReleaseGraph();

    std::atomic<int> m_progress{0};   // written by the worker only, never lowered
    std::atomic<bool> m_ended{false};
    IGraphBuilder* m_pGraph = nullptr;
    IMediaControl* m_pMediaControl = nullptr;
    IMediaSeeking* m_pMediaSeeking = nullptr;
    LONGLONG m_duration = 0;   // 100 ns: the sound's length
    const std::wstring m_videoPath;
    const std::wstring m_audioPath;
    const std::wstring m_outputPath;
    const std::wstring m_lyricPath;
    int m_multipass = 0;
    std::unique_ptr<kvgdi::Font> m_font;
};
