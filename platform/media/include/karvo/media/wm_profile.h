// Windows Media profiles: what the ASF writer is configured with. Profiles come from
// ".prx" documents (outside input: parsed without network access or entities, within a
// size cap, every value checked) or are made from stream descriptions.
#pragma once

#include <string_view>
#include <vector>

#include "karvo/media/graph_interfaces.h"

namespace karvo::media {

// Documents larger than this (in UTF-16 code units, 64 KiB) are refused unread.
inline constexpr size_t kMaxProfileUnits = 32 * 1024;

// Checks and normalises one stream: the subtype becomes the codec written (WMV1 stays
// WMV1, other WMV video becomes WMV2; WMA version 1 stays, others become version 2);
// a key frame spacing of 0 becomes 2 s. MEDIA_E_BAD_PROFILE for values out of range:
// video 16-1920 x 16-1088 and even, 1-60 frames a second, 16 kbit/s-20 Mbit/s, key
// frames at most 60 s apart; audio 8-48 kHz, 1-2 channels, 8-320 kbit/s.
HRESULT ValidateStream(WmStreamInfo& stream);

// Parses a profile document given as UTF-8; at most one audio and one video stream, at
// least one stream, in document order.
HRESULT ParseProfileXml(std::string_view utf8, std::vector<WmStreamInfo>* streams);

// Stream descriptions with the codecs the writer uses (WMV2, WMA version 2) and a key
// frame every 2 s.
WmStreamInfo MakeVideoStream(int width, int height, REFERENCE_TIME frameDuration, uint32_t bitRate = 1000000);
WmStreamInfo MakeAudioStream(int sampleRate, int channels, uint32_t bitRate = 128000);

// A profile of these streams (validated) with one reference.
HRESULT CreateWmProfile(std::vector<WmStreamInfo> streams, IWMProfile** profile);

// The streams of any profile, through its interface.
HRESULT StreamsOf(IWMProfile* profile, std::vector<WmStreamInfo>* streams);

}  // namespace karvo::media

// The background video player's profile loader: a Windows Media profile from a ".prx"
// file, read whole with two zero bytes after it so that its UTF-16 text ends. E_POINTER
// for a null out pointer or a path that does not exist; the system error as an HRESULT
// when the file does not open or read; E_FAIL for anything but a regular file;
// MEDIA_E_BAD_PROFILE for a file larger than any profile (left unread) or one the
// profile reader refuses.
HRESULT LoadWmProfileFromFile(const wchar_t* path, IWMProfile** profile);
