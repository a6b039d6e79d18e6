#pragma once
// A menu item as a window's design gives it: its object name, its caption, and a handler of the
// window that runs guarded, so an escaped exception reaches the error dialog.
#include "toolkit/Dialogs.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QMenu>

namespace zf {

template <class Window>
QAction* AddMenuAction(QMenu* menu, const char* name, const char* caption, Window* window,
                       void (Window::*handler)() = nullptr) {
    QAction* a = menu->addAction(Qs(caption));
    a->setObjectName(name);
    if (handler)
        QObject::connect(a, &QAction::triggered, window,
                         [window, handler] { Guarded([&] { (window->*handler)(); }); });
    return a;
}

} // namespace zf
