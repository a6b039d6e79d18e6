#pragma once
// Helpers of the explorer tests: acting on a modal dialog once its event loop runs.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace zf::test {

// Runs `act` on the modal dialog of class W as soon as it is shown (retrying briefly).
template <class W> void WhenModal(std::function<void(W*)> act, int attempts = 50) {
    QTimer::singleShot(attempts == 50 ? 0 : 10, [act, attempts] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            act(w);
            return;
        }
        if (attempts > 0)
            WhenModal<W>(act, attempts - 1);
        else
            ADD_FAILURE() << "no modal dialog of the expected class";
    });
}

} // namespace zf::test
