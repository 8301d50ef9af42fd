/*
 * Turns a profile document into a checked list of stream descriptions and wraps that list in a
 * reference-counted profile object. Text comes in as UTF-16, is converted to UTF-8 and parsed with
 * libxml2, and ParseStream fills one WmStreamInfo from each streamconfig element. ValidateStream
 * then checks the limits and rewrites some fields. CreateWmProfile runs that check again, so lists
 * built in code meet the same limits as parsed ones. A profile holds one or two streams, at most
 * one of each kind, in the order they were given.
 */
#include "karvo/media/wm_profile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "karvo/text_codec.h"

namespace karvo::media {

namespace {

constexpr REFERENCE_TIME kDefaultKeyFrameSpacing = 20000000;   // 2 s
constexpr REFERENCE_TIME kMaxKeyFrameSpacing = 600000000;      // 60 s

const xmlChar* Name(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// False for null and for text nodes, so the whitespace between elements never matches. The
// comparison is case-sensitive.
bool Is(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, Name(name)) == 0;
}

// Looks at direct children only and returns the first match. A null parent gives null, so lookups
// can be chained unchecked: without wmmediatype, the headers below it and their attributes all
// come out missing, and the check on the required values refuses the stream.
const xmlNode* Child(const xmlNode* parent, const char* name) {
    for (const xmlNode* child = parent ? parent->children : nullptr; child; child = child->next) {
        if (Is(child, name)) return child;
    }
    return nullptr;
}

std::optional<std::string> Attribute(const xmlNode* node, const char* name) {
    if (!node) return std::nullopt;
    // xmlGetProp returns an allocated copy, which has to go back through xmlFree. An attribute
    // that is present but empty gives an empty string, not nullopt.
    xmlChar* value = xmlGetProp(node, Name(name));
    if (!value) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// A plain decimal number (no sign, no spaces) that fits in T.
template <class T>
std::optional<T> Decimal(const xmlNode* node, const char* name) {
    std::optional<std::string> text = Attribute(node, name);
    // from_chars would take a minus sign for int64_t, so it is refused here. Nineteen digits are
    // enough for the largest int64_t; a longer text is refused even if it is only padded with
    // zeros.
    if (!text || text->empty() || text->size() > 19 || text->front() == '-') return std::nullopt;
    T value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // from_chars stops at the first character that is not a digit: "30x" yields 30 with end short
    // of the text, and is refused. 4294967296 read as uint32_t reports an error instead of
    // wrapping.
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

std::optional<uint32_t> Number(const xmlNode* node, const char* name) { return Decimal<uint32_t>(node, name); }
std::optional<int64_t> Number64(const xmlNode* node, const char* name) { return Decimal<int64_t>(node, name); }

// A GUID in registry form.
bool GuidAttribute(const xmlNode* node, const char* name, GUID* value) {
    // On failure the caller's value stays untouched.
    std::optional<std::string> text = Attribute(node, name);
    std::optional<GUID> parsed = text ? kvcom::GuidFromString(*text) : std::nullopt;
    if (!parsed) return false;
    *value = *parsed;
    return true;
}

// Reads the attributes for the stream's kind and leaves the final word to ValidateStream. A
// missing or malformed required attribute refuses the whole profile.
HRESULT ParseStream(const xmlNode* config, WmStreamInfo* stream) {
    GUID major = GUID_NULL;
    std::optional<uint32_t> bitRate = Number(config, "bitrate");
    const xmlNode* mediaType = Child(config, "wmmediatype");
    // Audio needs a well-formed subtype here too, although the format tag replaces it further
    // down.
    if (!GuidAttribute(config, "majortype", &major) || !GuidAttribute(mediaType, "subtype", &stream->subtype) || !bitRate) {
        return MEDIA_E_BAD_PROFILE;
    }
    stream->bitRate = *bitRate;
    if (major == MEDIATYPE_Video) {
        stream->kind = WmStreamKind::Video;
        const xmlNode* header = Child(mediaType, "videoinfoheader");
        const xmlNode* bitmap = Child(header, "bitmapinfoheader");
        std::optional<int64_t> frameDuration = Number64(header, "avgtimeperframe");
        std::optional<uint32_t> width = Number(bitmap, "biwidth");
        std::optional<uint32_t> height = Number(bitmap, "biheight");
        // These bounds only keep the casts to int in range; ValidateStream applies the real
        // limits. A negative height, as in a top-down bitmap, has already failed in Number.
        if (!frameDuration || !width || !height || *width > 65535 || *height > 65535) return MEDIA_E_BAD_PROFILE;
        stream->frameDuration = *frameDuration;
        stream->width = static_cast<int>(*width);
        stream->height = static_cast<int>(*height);
        const xmlNode* props = Child(config, "videomediaprops");
        // Without a videomediaprops element the spacing is 0, which ValidateStream turns into the
        // default. If the element is there, its spacing must be readable.
        std::optional<int64_t> spacing = props ? Number64(props, "maxkeyframespacing") : std::optional<int64_t>(0);
        if (!spacing) return MEDIA_E_BAD_PROFILE;
        stream->keyFrameSpacing = *spacing;
    } else if (major == MEDIATYPE_Audio) {
        stream->kind = WmStreamKind::Audio;
        const xmlNode* wave = Child(mediaType, "waveformatex");
        std::optional<uint32_t> tag = Number(wave, "wFormatTag");
        std::optional<uint32_t> channels = Number(wave, "nChannels");
        std::optional<uint32_t> rate = Number(wave, "nSamplesPerSec");
        if (!tag || !channels || !rate || *channels > 255 || *rate > 1000000) return MEDIA_E_BAD_PROFILE;
        // The format tag names the codec; the subtype carries the same tag.
        stream->subtype = FourCcGuid(*tag);
        stream->channels = static_cast<int>(*channels);
        stream->sampleRate = static_cast<int>(*rate);
    } else {
        return MEDIA_E_BAD_PROFILE;
    }
    return ValidateStream(*stream);
}

// The list is const and GetStreamInfo hands out copies, so a caller that edits its WmStreamInfo
// does not change the profile.
class WmProfile final : public IWMProfile, public kvcom::CUnknown {
public:
    explicit WmProfile(std::vector<WmStreamInfo> streams) : CUnknown(nullptr), m_streams(std::move(streams)) {}
    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IWMProfile) return kvcom::GetInterface(static_cast<IWMProfile*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT GetStreamCount(DWORD* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<DWORD>(m_streams.size());
        return S_OK;
    }
    HRESULT GetStreamInfo(DWORD index, WmStreamInfo* info) override {
        if (!info) return E_POINTER;
        if (index >= m_streams.size()) return E_INVALIDARG;
        *info = m_streams[index];
        return S_OK;
    }

private:
    const std::vector<WmStreamInfo> m_streams;
};

// Keeps no state between loads, and the profiles it makes hold no pointer to it, so it can be
// released before them.
class WmProfileManager final : public IWMProfileManager, public kvcom::CUnknown {
public:
    WmProfileManager() : CUnknown(nullptr) {}
    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IWMProfileManager) return kvcom::GetInterface(static_cast<IWMProfileManager*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    // Once both pointers are known to be set, the result is null on every failure. The steps are
    // measuring, conversion, parsing and wrapping, and the first failure ends the load.
    HRESULT LoadProfileByData(const char16_t* profile, IWMProfile** result) override {
        if (!profile || !result) return E_POINTER;
        *result = nullptr;
        // The caller promises a terminator; look for it no further than the cap.
        size_t length = 0;
        while (length <= kMaxProfileUnits && profile[length] != 0) ++length;
        // The scan reads at most kMaxProfileUnits + 1 units, so a text of exactly the cap followed
        // by its terminator still passes.
        if (length > kMaxProfileUnits) return MEDIA_E_BAD_PROFILE;
        // Lays the units out low byte first whatever the host's byte order: 0x0041 becomes 41 00.
        std::string bytes(length * 2, '\0');
        for (size_t i = 0; i < length; ++i) {
            bytes[2 * i] = static_cast<char>(profile[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(profile[i] >> 8);
        }
        std::wstring text = Utf16LeToWide(bytes);
        // Conversion stops at a lone surrogate: such a document is not one.
        if (WideToUtf16Le(text).size() != bytes.size()) return MEDIA_E_BAD_PROFILE;
        // The byte order mark goes only after the size comparison, which would otherwise come out
        // two bytes short for each document that has one.
        if (!text.empty() && text.front() == L'\uFEFF') text.erase(0, 1);
        std::vector<WmStreamInfo> streams;
        HRESULT hr = ParseProfileXml(WideToUtf8(text), &streams);
        if (FAILED(hr)) return hr;
        return CreateWmProfile(std::move(streams), result);
    }
};

}  // namespace

// Both checks and rewrites the stream. Whatever it writes must itself pass, because parsed streams
// come through again in CreateWmProfile. After a refusal the stream may already carry the default
// key frame spacing.
HRESULT ValidateStream(WmStreamInfo& stream) {
    if (stream.kind == WmStreamKind::Video) {
        if (stream.width < 16 || stream.width > 1920 || stream.height < 16 || stream.height > 1088) return MEDIA_E_BAD_PROFILE;
        if (stream.width % 2 != 0 || stream.height % 2 != 0) return MEDIA_E_BAD_PROFILE;
        // 1 to 60 frames a second.
        if (stream.frameDuration < 10000000 / 60 || stream.frameDuration > 10000000) return MEDIA_E_BAD_PROFILE;
        if (stream.bitRate < 16000 || stream.bitRate > 20000000) return MEDIA_E_BAD_PROFILE;
        if (stream.keyFrameSpacing < 0 || stream.keyFrameSpacing > kMaxKeyFrameSpacing) return MEDIA_E_BAD_PROFILE;
        if (stream.keyFrameSpacing == 0) stream.keyFrameSpacing = kDefaultKeyFrameSpacing;
        if (stream.subtype == MEDIASUBTYPE_WMV1) return S_OK;
        const uint32_t fourCc = stream.subtype.Data1;
        // Rebuilding the GUID from its first field and comparing the whole makes sure the
        // remaining fields match too, not just the four characters.
        const bool windowsMediaVideo = FourCcGuid(fourCc) == stream.subtype &&
                                       (fourCc == MakeFourCc('W', 'M', 'V', '2') || fourCc == MakeFourCc('W', 'M', 'V', '3') ||
                                        fourCc == MakeFourCc('W', 'V', 'C', '1') || fourCc == MakeFourCc('W', 'M', 'V', 'A'));
        if (!windowsMediaVideo) return MEDIA_E_BAD_PROFILE;
        // No encoder for the later versions here: they are written as version 8.
        stream.subtype = MEDIASUBTYPE_WMV2;
        return S_OK;
    }
    // Any kind other than Video is judged as audio from here on.
    if (stream.sampleRate < 8000 || stream.sampleRate > 48000) return MEDIA_E_BAD_PROFILE;
    if (stream.channels < 1 || stream.channels > 2) return MEDIA_E_BAD_PROFILE;
    if (stream.bitRate < 8000 || stream.bitRate > 320000) return MEDIA_E_BAD_PROFILE;
    if (stream.subtype == MEDIASUBTYPE_WMAudioV1) return S_OK;
    const uint32_t tag = stream.subtype.Data1;
    // Tags 0x161 to 0x163 all end up as the one subtype below, so a profile may report a different
    // subtype from the one its document named.
    if (!(FourCcGuid(tag) == stream.subtype) || tag < 0x161 || tag > 0x163) return MEDIA_E_BAD_PROFILE;
    stream.subtype = MEDIASUBTYPE_WMAudioV2;
    return S_OK;
}

// Checks nothing; bad values are caught when the stream reaches CreateWmProfile.
WmStreamInfo MakeVideoStream(int width, int height, REFERENCE_TIME frameDuration, uint32_t bitRate) {
    WmStreamInfo video;
    video.kind = WmStreamKind::Video;
    video.subtype = MEDIASUBTYPE_WMV2;
    video.bitRate = bitRate;
    video.width = width;
    video.height = height;
    video.frameDuration = frameDuration;
    video.keyFrameSpacing = kDefaultKeyFrameSpacing;
    return video;
}

WmStreamInfo MakeAudioStream(int sampleRate, int channels, uint32_t bitRate) {
    WmStreamInfo audio;
    audio.kind = WmStreamKind::Audio;
    audio.subtype = MEDIASUBTYPE_WMAudioV2;
    audio.bitRate = bitRate;
    audio.sampleRate = sampleRate;
    audio.channels = channels;
    return audio;
}

// The list counts only with S_OK: after a failure it may still hold the streams read before the
// bad one.
HRESULT ParseProfileXml(std::string_view utf8, std::vector<WmStreamInfo>* streams) {
    if (!streams) return E_POINTER;
    streams->clear();
    // One UTF-16 unit becomes at most three UTF-8 bytes, and a surrogate pair takes four for its
    // two units, so a text within the unit cap always fits.
    if (utf8.empty() || utf8.size() > kMaxProfileUnits * 3) return MEDIA_E_BAD_PROFILE;
    // No network, no entity expansion, no DTD; the encoding is the converted one,
    // whatever the declaration says.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    // Owns the whole tree and frees it on every return. The node pointers below are valid only
    // while it lives; ParseStream copies what it keeps.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> document(
        xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), "profile.prx", "UTF-8", options), xmlFreeDoc);
    if (!document) return MEDIA_E_BAD_PROFILE;
    if (document->intSubset || document->extSubset) return MEDIA_E_BAD_PROFILE;   // a DOCTYPE may declare entities
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (!Is(root, "profile")) return MEDIA_E_BAD_PROFILE;
    bool audio = false;
    bool video = false;
    for (const xmlNode* child = root->children; child; child = child->next) {
        // Other elements, comments and whitespace under the root are ignored.
        if (!Is(child, "streamconfig")) continue;
        WmStreamInfo stream;
        HRESULT hr = ParseStream(child, &stream);
        if (FAILED(hr)) return hr;
        // Refers to the flag of this stream's kind, so a second stream of the same kind refuses
        // the profile.
        bool& seen = stream.kind == WmStreamKind::Audio ? audio : video;
        if (seen) return MEDIA_E_BAD_PROFILE;
        seen = true;
        streams->push_back(stream);
    }
    return streams->empty() ? MEDIA_E_BAD_PROFILE : S_OK;
}

// Takes the list by value, so the changes ValidateStream makes land in the new profile and not in
// the caller's list.
HRESULT CreateWmProfile(std::vector<WmStreamInfo> streams, IWMProfile** profile) {
    if (!profile) return E_POINTER;
    *profile = nullptr;
    int audio = 0, video = 0;
    for (WmStreamInfo& stream : streams) {
        HRESULT hr = ValidateStream(stream);
        if (FAILED(hr)) return hr;
        (stream.kind == WmStreamKind::Audio ? audio : video)++;
    }
    if (streams.empty() || audio > 1 || video > 1) return MEDIA_E_BAD_PROFILE;
    auto* made = new (std::nothrow) WmProfile(std::move(streams));
    if (!made) return E_OUTOFMEMORY;
    // This reference belongs to the caller, who has to release it.
    made->NonDelegatingAddRef();
    *profile = made;
    return S_OK;
}

// Goes through the interface alone, so it works on any implementation. It neither validates the
// streams nor refuses an empty profile; it only caps the count at two before looping.
HRESULT StreamsOf(IWMProfile* profile, std::vector<WmStreamInfo>* streams) {
    if (!profile || !streams) return E_POINTER;
    streams->clear();
    DWORD count = 0;
    HRESULT hr = profile->GetStreamCount(&count);
    if (FAILED(hr)) return hr;
    if (count > 2) return MEDIA_E_BAD_PROFILE;
    for (DWORD i = 0; i < count; ++i) {
        WmStreamInfo stream;
        hr = profile->GetStreamInfo(i, &stream);
        if (FAILED(hr)) return hr;
        streams->push_back(stream);
    }
    return S_OK;
}

}  // namespace karvo::media

// On success the caller owns one reference to the manager.
HRESULT WMCreateProfileManager(IWMProfileManager** manager) {
    if (!manager) return E_POINTER;
    auto* made = new (std::nothrow) karvo::media::WmProfileManager();
    if (!made) {
        *manager = nullptr;
        return E_OUTOFMEMORY;
    }
    made->NonDelegatingAddRef();
    *manager = made;
    return S_OK;
}
