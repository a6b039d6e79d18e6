#pragma once
// Common part of the three statement panels: a hidden window whose main panel (Panel1) holds the
// statement sheet in a scroll box; the settlement window borrows Panel1 while it runs.
#include "settlement/StatementGrid.h"
#include "toolkit/Form.h"

#include <QFrame>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QMimeData;
class QPlainTextEdit;
class QScrollArea;

namespace zf {

class TAcntSubject;

// A list of strings kept in a window stream ("ColFontSizeQuery1.Strings").
Value StringListValue(const QStringList& strings);
std::optional<QStringList> StringListOf(const Value& v);

class TStatementPanelFm : public TForm {
    Q_OBJECT
public:
    explicit TStatementPanelFm(const QString& objectName, QWidget* parent = nullptr);

    QFrame* Panel1;
    QScrollArea* ScrollBox1 = nullptr;
    TSheetWidget* Sheet = nullptr;

    // Gives Panel1 back to this window when another window shows it.
    void TakeBackPanel();
    void PrepareStateWrite() override { TakeBackPanel(); }
    // Rebuilds the panel's links and repaints it from CurrentBook; the sender is ignored.
    virtual void RefreshPage(QObject* sender) = 0;
    // The balances of CurrentBook, handed by the settlement window once per change of the book
    // (it keeps them); null hands none: the panel then computes its own for each paint. The
    // panel is repainted.
    void SetFigures(const BookFigures* figures);
    // Whether the last refresh showed a message.
    bool RefreshShowedMessages() const { return messagesShown_; }
    // The statement as a whole sheet, for the PDF.
    virtual sheet::Content SheetContent() const = 0;
    const sheet::Layout& SheetLayout() const { return Sheet->Layout(); }

    TStatementGrid* GridNamed(const QString& name) const;
    TPaintBox* BoxTagged(int tag) const;
    QLabel* LabelNamed(const QString& name) const;
    QPlainTextEdit* FieldNamed(const QString& name) const;
    const std::vector<TStatementGrid*>& Grids() const { return grids_; }

    // Point sizes of the cell texts, one entry per grid column; kept with the window state by the
    // panels that keep sizes (KeepFontSizes).
    QStringList ColFontSizeQuery1;
    void SaveState(ObjectRecord& record) const override;
    void LoadState(const ObjectRecord& record) override;

    // The subject a drag from the explorer's subject tree carries, or null for any other drag.
    static TAcntSubject* ExplorerSubject(const QMimeData* source);
    static bool FromExplorer(const QMimeData* source);

protected:
    void BuildSheet(const sheet::Layout& layout);
    // The grids' popup "PopupMenu1" with its one item "削除" ("Delete1"); the command gets the
    // grid on which the menu was opened.
    void BuildDeletePopup(const std::vector<TStatementGrid*>& grids, QMenu*& menu, QAction*& item,
                          std::function<void(TStatementGrid*)> command);
    // The popup's 削除 on a grid: the selected rows of its subject column leave the grid's list
    // and the screen. False (nothing done) when the selection is not in that column.
    bool ClearSelectedRows(TStatementGrid* grid);
    // The panel's sizes start as the design's and go with its window state.
    void KeepFontSizes(const QStringList& designSizes);
    // The figures handed, or else the panel's own for the paint in progress (computed in one pass
    // over the slips when first asked, dropped when the next paint begins).
    const BookFigures& Figures();
    // After other figures were handed: what the panel derived from the last ones goes.
    virtual void FiguresChanged() {}
    bool messagesShown_ = false;

private:
    const BookFigures* handed_ = nullptr;
    std::optional<BookFigures> own_;
    bool keepsSizes_ = false;
    TStatementGrid* popupGrid_ = nullptr;
    std::vector<TStatementGrid*> grids_;
    std::map<int, TPaintBox*> boxes_;
    std::map<QString, QLabel*> labels_;
    std::map<QString, QPlainTextEdit*> fields_;
};

} // namespace zf
