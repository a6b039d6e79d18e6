#pragma once
// ヘルプ → 使い方: the guide's pages (docs/, compiled into the program) in a text browser.

#include <QWidget>

class QTextBrowser;

namespace zf {

class TGuideForm : public QWidget {
    Q_OBJECT
public:
    explicit TGuideForm(QWidget* parent = nullptr);

    QTextBrowser* Browser = nullptr;
};

// The one guide window, created on first use and raised when shown again.
void ShowGuide(QWidget* parent);

} // namespace zf
