#pragma once
// Answers a modal dialog of the program from a test.

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace zf {

// Runs `act` on the modal dialog of class W as soon as its event loop runs.
template <class W> void WhenModal(std::function<void(W*)> act, int attempts = 50) {
    QTimer::singleShot(attempts == 50 ? 0 : 10, [act, attempts] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()))
            act(w);
        else if (attempts > 0)
            WhenModal<W>(act, attempts - 1);
        else
            ADD_FAILURE() << "no modal dialog of the expected class";
    });
}

} // namespace zf
