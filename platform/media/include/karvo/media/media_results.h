// Result codes of the media layer (our own values in the interface facility) and the
// graph's event codes.
#pragma once

#include "kvcom/types.h"

namespace karvo::media {
constexpr HRESULT MediaError(uint32_t code) { return MAKE_HRESULT(1, FACILITY_ITF, 0x0200 + code); }
constexpr HRESULT MediaSuccess(uint32_t code) { return MAKE_HRESULT(0, FACILITY_ITF, 0x0200 + code); }
}  // namespace karvo::media

// Successes that did less than all.
inline constexpr HRESULT MEDIA_S_PARTIAL_RENDER = karvo::media::MediaSuccess(1);     // some output pins rendered
inline constexpr HRESULT MEDIA_S_STATE_INTERMEDIATE = karvo::media::MediaSuccess(2); // a sink has not cued yet
inline constexpr HRESULT MEDIA_S_NO_MORE_ITEMS = karvo::media::MediaSuccess(3);      // index past the last type or pin
inline constexpr HRESULT MEDIA_S_NO_STOP_TIME = karvo::media::MediaSuccess(4);       // a sample with a start only

inline constexpr HRESULT MEDIA_E_NOT_CONNECTED = karvo::media::MediaError(1);
inline constexpr HRESULT MEDIA_E_ALREADY_CONNECTED = karvo::media::MediaError(2);
inline constexpr HRESULT MEDIA_E_TYPE_NOT_ACCEPTED = karvo::media::MediaError(3);
inline constexpr HRESULT MEDIA_E_CANNOT_CONNECT = karvo::media::MediaError(4);
inline constexpr HRESULT MEDIA_E_CANNOT_RENDER = karvo::media::MediaError(5);
inline constexpr HRESULT MEDIA_E_WRONG_STATE = karvo::media::MediaError(6);
inline constexpr HRESULT MEDIA_E_NOT_STOPPED = karvo::media::MediaError(7);
inline constexpr HRESULT MEDIA_E_NO_ALLOCATOR = karvo::media::MediaError(8);
inline constexpr HRESULT MEDIA_E_SIZE_NOT_SET = karvo::media::MediaError(9);
inline constexpr HRESULT MEDIA_E_NOT_COMMITTED = karvo::media::MediaError(10);
inline constexpr HRESULT MEDIA_E_ALREADY_COMMITTED = karvo::media::MediaError(11);
inline constexpr HRESULT MEDIA_E_BUFFERS_OUTSTANDING = karvo::media::MediaError(12);
inline constexpr HRESULT MEDIA_E_BUFFER_TOO_SMALL = karvo::media::MediaError(13);
inline constexpr HRESULT MEDIA_E_SAMPLE_TIME_NOT_SET = karvo::media::MediaError(14);
inline constexpr HRESULT MEDIA_E_NOT_FOUND = karvo::media::MediaError(15);          // no filter or pin of that name
inline constexpr HRESULT MEDIA_E_NOT_IN_GRAPH = karvo::media::MediaError(16);
inline constexpr HRESULT MEDIA_E_DUPLICATE_NAME = karvo::media::MediaError(17);
inline constexpr HRESULT MEDIA_E_UNKNOWN_FILE_TYPE = karvo::media::MediaError(18);
inline constexpr HRESULT MEDIA_E_BAD_PROFILE = karvo::media::MediaError(19);
inline constexpr HRESULT MEDIA_E_NO_FILE_NAME = karvo::media::MediaError(20);
inline constexpr HRESULT MEDIA_E_FILE_ERROR = karvo::media::MediaError(21);         // the writer's file failed
inline constexpr HRESULT MEDIA_E_ENCODER = karvo::media::MediaError(22);
inline constexpr HRESULT MEDIA_E_TIMEOUT = karvo::media::MediaError(23);           // no buffer without waiting
inline constexpr HRESULT MEDIA_E_INVALID_DIRECTION = karvo::media::MediaError(24);
inline constexpr HRESULT MEDIA_E_CIRCULAR_GRAPH = karvo::media::MediaError(25);

// Graph events: code, then two parameters.
inline constexpr long EC_COMPLETE = 1;     // p1: result; p2: the sink that completed (sinks only)
inline constexpr long EC_USERABORT = 2;
inline constexpr long EC_ERRORABORT = 3;   // p1: the failure
