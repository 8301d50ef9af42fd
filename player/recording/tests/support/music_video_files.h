// What the music-video tests share: barcode clips, the program folder as the render finds
// it (the recordings' profile, a component list naming the lyric blend module or not), a
// temporary folder for the take, and the made file read back (barcodes in order; lyric ink
// counted in the title band, the two rows at the bottom and elsewhere).
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "karvo/filters/lyric_overlay.h"
#include "karvo/media/filter_graph.h"
#include "karvo/media/testing/decoded_file.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "kvcom/plugin_module.h"
#include "kvgdi/font.h"
#include "source/clips.h"
#include "support/put_whole.h"
#include "uikit/ocx_manager.h"
#include "writer/ffprobe.h"

namespace recording_test {

inline constexpr REFERENCE_TIME kFrame = 500000;   // 20 frames a second
inline constexpr REFERENCE_TIME kSecond = 10000000;
inline constexpr const wchar_t* kCaptionFont = L"微软雅黑";

// A barcode clip of the frames given, 640 x 480, without sound; written once per program.
inline std::string BarcodeClip(int frames) {
    media_test::ClipSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.frameDuration = kFrame;
    spec.frames = frames;
    return media_test::Clip(spec);
}

inline std::vector<int> Barcodes(const karvo::media::testing::DecodedFile& file) {
    std::vector<int> codes;
    for (const auto& frame : file.frames) codes.push_back(frame.barcode);
    return codes;
}

inline std::vector<int> Codes(int from, int to) {
    std::vector<int> codes;
    for (int i = from; i <= to; ++i) codes.push_back(i);
    return codes;
}

inline std::vector<int> Joined(std::initializer_list<std::vector<int>> runs) {
    std::vector<int> all;
    for (const auto& run : runs) all.insert(all.end(), run.begin(), run.end());
    return all;
}

// Pixels of a frame of the file that differ strongly from the same frame of the cut video
// (both decoded by the ffmpeg program), counted in bands of rows.
struct Ink {
    int title = 0;
    int rows = 0;
    int elsewhere = 0;
};

inline std::optional<QImage> Frame(const std::string& path, int index) {
    const auto rgb = media_test::RunTool({"ffmpeg", "-v", "error", "-i", path, "-vf", "select=eq(n\\," + std::to_string(index) + ")",
                                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (!rgb || rgb->size() != 640u * 480 * 3) return std::nullopt;
    QImage image(640, 480, QImage::Format_RGB888);
    for (int y = 0; y < 480; ++y) std::memcpy(image.scanLine(y), rgb->data() + static_cast<size_t>(y) * 1920, 1920);
    return image;
}

// The height of a lyric row in the caption font, as the filter lays its rows out.
inline int CaptionRowHeight() {
    const kvgdi::Font font(kCaptionFont, 30.0f, kvgdi::FontStyleRegular, kvgdi::UnitPixel);
    return static_cast<int>(font.GetHeight(96.0f) * 1.2f);
}

inline Ink InkOf(const QImage& made, const QImage& clip, int rowHeight) {
    const int titleTop = 240 - rowHeight, titleBottom = 240 + rowHeight;
    const int lyricsTop = 480 - 2 * rowHeight - 20;
    Ink ink;
    for (int y = 0; y < 480; ++y) {
        const uchar* a = made.constScanLine(y);
        const uchar* b = clip.constScanLine(y);
        for (int x = 0; x < 640 * 3; x += 3) {
            int difference = 0;
            for (int c = 0; c < 3; ++c) difference = std::max(difference, std::abs(a[x + c] - b[x + c]));
            if (difference < 96) continue;
            if (y >= titleTop && y < titleBottom) {
                ++ink.title;
            } else if (y >= lyricsTop) {
                ++ink.rows;
            } else {
                ++ink.elsewhere;
            }
        }
    }
    return ink;
}

// The program folder as the render finds it and a folder for the take's files.
class MusicVideoFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        karvo::media::RegisterMediaClasses();
        PutWhole(std::filesystem::path(kvcom::ProgramFolder()) / "Record" / "album_1_chs_VGA.prx",
                 FileText(std::string(KARVO_MEDIA_PROFILES) + "/album_1_chs_VGA.prx"));
    }

    void UseComponents(bool lyricModule) {
        std::ofstream list(m_folder.File("ocx.xml"));
        list << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OCX>\n";
        if (lyricModule)
            list << "  <ITEM NAME=\"LyricBlendFilter\" PATH=\"LyricBlendFilter.so\" GUIID=\""
                 << kvcom::GuidToString(CLSID_LyricBlendFilter) << "\"/>\n";
        list << "</OCX>\n";
        list.close();
        ASSERT_EQ(m_components.Load(karvo::Utf8ToWide(m_folder.File("ocx.xml"))), 1);
    }

    std::wstring Wide(const char* name) const { return karvo::Utf8ToWide(m_folder.File(name)); }

    TempFolder m_folder;
    COcxManager m_components;
};

}  // namespace recording_test
