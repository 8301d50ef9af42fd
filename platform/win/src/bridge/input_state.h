// Per-thread input state of the GUI thread: focus, capture, mouse tracking, key states.
#pragma once

namespace kvwin::detail {

struct InputState {};

}  // namespace kvwin::detail
