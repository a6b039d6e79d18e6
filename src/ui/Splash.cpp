/*
 * Paints a picture of an open ledger with two lines of text in a small borderless window while the
 * program starts. The constructor fixes size, place and closing rule; ShowNow must follow to bring
 * the picture to the screen without waiting for a running event loop. The window deletes itself on
 * closing, so a pointer to it must not be used once another window of the program has had the
 * focus.
 */
#include "Splash.h"

#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace zf {

TSplashWindow::TSplashWindow()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setObjectName("SplashWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(Qs("青色申告決算書作成会計システム"));
    resize(480, 300);
    // Without a screen the window keeps its default place. On a 1920 x 1080 screen at the origin
    // the centres are (959, 539) and (239, 149), which puts the corner at (720, 390).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // The signal carries null when the focus leaves the program altogether; the window then stays.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        if (w && w != windowHandle())
            close();
    });
}

void TSplashWindow::ShowNow() {
    show();
    repaint();
    // User input is left in the queue for the windows to come.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(24, 70, 140));
    sky.setColorAt(1, QColor(8, 24, 60));
    p.fillRect(r, sky);

    // An open ledger: two pages with ruled lines.
    const QRectF book(r.width() * 0.2, r.height() * 0.3, r.width() * 0.6, r.height() * 0.45);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    for (int side = 0; side < 2; ++side) {
        QRectF page(book.left() + side * book.width() / 2, book.top(), book.width() / 2,
                    book.height());
        p.setBrush(QColor(250, 248, 236));
        p.drawRect(page);
        p.setPen(QPen(QColor(120, 150, 200), 1));
        // At the size of 480 x 300 a page runs from y = 90 to 225, so the rules lie at 104, 116
        // and so on to 212: ten lines.
        for (double y = page.top() + 14; y < page.bottom() - 6; y += 12)
            p.drawLine(QPointF(page.left() + 8, y), QPointF(page.right() - 8, y));
        p.setPen(QPen(QColor(200, 60, 60), 1));
        p.drawLine(QPointF(page.right() - 36, page.top() + 6),
                   QPointF(page.right() - 36, page.bottom() - 6));
        // Back to the outline pen, for the second page's border.
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
    }

    p.setPen(Qt::white);
    p.setFont(PGothic(24));
    p.drawText(QRectF(0, 24, r.width(), 40), Qt::AlignCenter, Qs("青色申告決算書作成会計システム"));
    p.setFont(PGothic(13));
    p.drawText(QRectF(0, r.height() - 44, r.width(), 24), Qt::AlignCenter,
               Qs("Zanflor を起動しています…"));
}

} // namespace zf
