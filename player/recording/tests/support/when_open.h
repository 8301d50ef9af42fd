// Acting on a modal dialog from inside its own loop: the action runs once the dialog's
// window exists and its initialisation has returned.
#pragma once

#include <QTimer>

#include <functional>
#include <memory>

#include "kvwin/wnd.h"

namespace recording_test {

// Checks every 10 ms (at most 10 s); the action runs on the window thread, in the loop.
inline void WhenOpen(kvwin::Wnd& dialog, std::function<void()> action) {
    auto* timer = new QTimer;
    auto left = std::make_shared<int>(1000);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, left, &dialog, action = std::move(action)] {
        if (dialog.GetSafeHwnd() == nullptr && --*left > 0) return;
        timer->stop();
        timer->deleteLater();
        if (dialog.GetSafeHwnd() != nullptr) action();
    });
    timer->start();
}

}  // namespace recording_test
