/*
 * Makes and throws away samples of icons, text and widgets in three steps, so that Qt has loaded
 * and cached what they need before real windows are built. The callback is asked before each step,
 * so a step once begun runs to its end. Since the steps create widgets and use the application's
 * style, the function belongs on the GUI thread, after the QApplication is made.
 */
#include "WarmUp.h"

#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

#include <memory>

namespace zf {

void WarmUpWindowParts(const std::function<bool()>& enough) {
    const std::function<void()> steps[] = {
        [] {
            // An icon may load its image lazily; asking for a pixmap makes the work happen now.
            QStyle* style = QApplication::style();
            style->standardIcon(QStyle::SP_ArrowLeft).pixmap(16);
            style->standardIcon(QStyle::SP_ArrowRight).pixmap(16);
        },
        [] {
            // Captions and figures as the windows draw them, at the design sizes.
            const QString text =
                Qs("総勘定元帳 勘定科目 日付摘要相手科目借方貸方差引合計 期首残高 "
                   "期末残高 集計 残高 : 0123456789,+-年度科目ｺｰﾄﾞﾃﾞｰﾀ数現資産負債");
            // Declared before the painter so that it outlives it: a painter must end before its
            // image is destroyed.
            QImage image(600, 40, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&image);
            // Glyphs are cached by font and size, so the same text is drawn once for each.
            for (const QFont& f : {PGothic(15), Gothic(15), Gothic(17)}) {
                p.setFont(f);
                p.drawText(QPointF(0, 20), text);
            }
        },
        [] {
            // Never shown. Its destruction takes all the widgets below along, as each ends up with
            // a parent inside it.
            auto window = std::make_unique<QMainWindow>();
            window->setFont(PGothic(15));
            window->menuBar()->addMenu(Qs("ファイル(&F)"))->addAction(Qs("開く(&O)"));
            window->statusBar()->addWidget(new QLabel(Qs("科目：")));
            auto* splitter = new QSplitter(window.get());
            auto* tree = new QTreeWidget;
            tree->addTopLevelItem(new QTreeWidgetItem(QStringList{Qs("総勘定元帳")}));
            splitter->addWidget(tree);
            auto* table = new QTableView;
            table->horizontalHeader()->resizeSection(0, 85);
            splitter->addWidget(table);
            window->setCentralWidget(splitter);
            for (QWidget* w : std::initializer_list<QWidget*>{
                     new QPushButton(Qs("前月")), new QLineEdit, new QPlainTextEdit, new QComboBox,
                     new QCheckBox, new QListWidget, new QScrollArea, new QTabWidget})
                w->setParent(splitter);
            // Style polishing and layout normally wait for the first show, so both are asked for
            // here.
            window->ensurePolished();
            window->adjustSize();
        },
    };
    for (const auto& step : steps) {
        // If the answer is true at the outset, nothing is made.
        if (enough())
            return;
        step();
    }
}

} // namespace zf
