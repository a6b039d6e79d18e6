/*
 * Shows the guide pages in a window with back and contents buttons. ShowGuide creates the window
 * when there is none and otherwise brings the open one to the front, ignoring the parent passed
 * then.
 */
#include "guide/Guide.h"

#include "toolkit/Text.h"

#include <QPointer>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

// Kept outside the namespace because Q_INIT_RESOURCE declares a global function and does not work
// inside one.
static void InitGuidePages() {
    Q_INIT_RESOURCE(guide);
}

namespace zf {

TGuideForm::TGuideForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("GuideForm");
    setWindowTitle(Qs("使い方"));
    resize(640, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar;
    Browser = new QTextBrowser;
    Browser->setObjectName("GuideBrowser");
    Browser->setOpenExternalLinks(false);
    bar->addAction(Qs("戻る"), Browser, &QTextBrowser::backward);
    bar->addAction(Qs("目次"), Browser, &QTextBrowser::home);
    layout->addWidget(bar);
    layout->addWidget(Browser, 1);
    Browser->setSource(QUrl("qrc:/docs/index.html"));
}

void ShowGuide(QWidget* parent) {
    // Not one of the registered windows: its state is not part of the window-state file.
    static QPointer<TGuideForm> guide;
    // Closing deletes the window, which sets the QPointer to null, so the next call builds a fresh
    // one.
    if (!guide) {
        InitGuidePages();
        guide = new TGuideForm(parent);
        guide->setAttribute(Qt::WA_DeleteOnClose);
    }
    guide->show();
    guide->raise();
    guide->activateWindow();
}

} // namespace zf
