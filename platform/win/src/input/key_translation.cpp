#include "bridge/event_translation.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include "bridge/widget_host.h"

namespace kvwin::detail {

bool TranslateKey(HostWidget& host, QKeyEvent* event) { return host.BaseEvent(event); }

bool TranslateInputMethod(HostWidget& host, QInputMethodEvent* event) { return host.BaseEvent(event); }

}  // namespace kvwin::detail
