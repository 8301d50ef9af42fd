// The result codes the service puts in its answers' headers. The programs show some of
// them by number (the login window), pass the rest on as failures.
#pragma once

#include <cstdint>

namespace karvo::service {

inline constexpr int16_t kResultOk = 0;
// A wrong account name or password: one code for both, so a refusal tells no names.
inline constexpr int16_t kResultBadLogin = -2204;
// The request needs a signed-in member and names none (or an ended session).
inline constexpr int16_t kResultNotSignedIn = -2208;
// A value of the request is out of range or names nothing of the member's.
inline constexpr int16_t kResultBadValue = -2209;
// The balance and the free songs or recordings do not cover the charge.
inline constexpr int16_t kResultLowBalance = -2230;
// The song is in the member's song book already.
inline constexpr int16_t kResultInSongBook = -2246;
// The recording is in an album already.
inline constexpr int16_t kResultAlbumExists = -143;
// The member has no head picture or voice key stored.
inline constexpr int16_t kResultNothingStored = -119;
// The room service and the peer-to-peer transport are not served here.
inline constexpr int16_t kResultNoRoomServer = -2201;
// The main and update services' "nothing found", and the song service's.
inline constexpr int16_t kResultNoRows = -2206;
inline constexpr int16_t kResultNoSongRows = -5002;
// The service could not store what the request brought.
inline constexpr int16_t kResultStoreFailed = -2299;

}  // namespace karvo::service
