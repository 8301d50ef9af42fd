// Acting on a modal dialog from inside its own loop: the action runs once the dialog's
// window exists and its initialisation has returned.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <memory>

#include "kvwin/dialog.h"

namespace recording_test {

// Checks every 10 ms (at most 10 s); the action runs on the window thread, in the loop. An
// assertion that fails inside the action returns from it early: the dialog is then ended,
// so the test reports the failure instead of waiting in the loop for ever.
inline void WhenOpen(kvwin::Dialog& dialog, std::function<void()> action) {
    auto* timer = new QTimer;
    auto left = std::make_shared<int>(1000);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, left, &dialog, action = std::move(action)] {
        if (dialog.GetSafeHwnd() == nullptr && --*left > 0) return;
        timer->stop();
        timer->deleteLater();
        if (dialog.GetSafeHwnd() == nullptr) return;
        action();
        if (::testing::Test::HasFatalFailure() && dialog.GetSafeHwnd() != nullptr) dialog.EndDialog(IDABORT);
    });
    timer->start();
}

}  // namespace recording_test
