// The LAME encoder library, loaded at run time by its file name: the player starts
// without it, and only its MP3 features fail.
#pragma once

#include <lame/lame.h>

#include <memory>
#include <string>

namespace recording {

// The functions the MP3 stream uses, in the library's own types.
#define KARVO_LAME_FUNCTIONS(X)          \
    X(lame_init)                         \
    X(lame_close)                        \
    X(lame_set_in_samplerate)            \
    X(lame_set_out_samplerate)           \
    X(lame_set_num_channels)             \
    X(lame_set_mode)                     \
    X(lame_set_brate)                    \
    X(lame_set_error_protection)         \
    X(lame_set_extension)                \
    X(lame_set_copyright)                \
    X(lame_set_original)                 \
    X(lame_set_bWriteVbrTag)             \
    X(lame_set_errorf)                   \
    X(lame_set_debugf)                   \
    X(lame_set_msgf)                     \
    X(lame_init_params)                  \
    X(lame_get_framesize)                \
    X(lame_encode_buffer)                \
    X(lame_encode_buffer_interleaved)    \
    X(lame_encode_flush)                 \
    X(lame_get_lametag_frame)            \
    X(get_lame_version)

class LameLibrary {
public:
    // The name the system loader searches for.
    static constexpr const char* kDefaultName = "libmp3lame.so.0";

    // Null when the library is missing or lacks one of the functions.
    static std::unique_ptr<LameLibrary> Load(const std::string& fileName);
    ~LameLibrary();
    LameLibrary(const LameLibrary&) = delete;
    LameLibrary& operator=(const LameLibrary&) = delete;

#define KARVO_LAME_POINTER(name) decltype(&::name) name = nullptr;
    KARVO_LAME_FUNCTIONS(KARVO_LAME_POINTER)
#undef KARVO_LAME_POINTER

private:
    LameLibrary() = default;
    void* m_module = nullptr;
};

}  // namespace recording
