#pragma once
#include <QWidget>

namespace zf {

// Shown before the setup module exists; without owner or border, on top, centred, taking no
// input. It releases itself when another window of the program becomes active.
class TSplashWindow : public QWidget {
    Q_OBJECT
public:
    TSplashWindow();
    // Shows the window and paints it at once.
    void ShowNow();

protected:
    void paintEvent(QPaintEvent* e) override;
};

} // namespace zf
