#include "settlement/DPPanel.h"

#include "BookBinding.h"
#include "edit/ListPlacement.h"
#include "model/AcntCls.h"
#include "settlement/DPEdit.h"
#include "sheet/FormSheet.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>

namespace zf {

TDPPanelFm* DPPanelFm = nullptr;

TDPPanelFm::TDPPanelFm(QWidget* parent) : TStatementPanelFm("DPPanelFm", parent) {
    resize(1149, 677);
    KeepFontSizes(sheet::DPDesignFontSizes());
    BuildSheet(sheet::DPLayout());
    KeepControls({"Memo1"});
    DPGrid = GridNamed("DPGrid");
    DPGrid->RangeSelect = false;
    DPPopup = new QMenu(this);
    DPPopup->setObjectName("DPPopup");
    Edit1 = DPPopup->addAction(Qs("編集"));
    Edit1->setObjectName("Edit1");
    Delete1 = DPPopup->addAction(Qs("削除"));
    Delete1->setObjectName("Delete1");
    connect(Edit1, &QAction::triggered, this, [this] { Guarded([&] { Edit1Click(); }); });
    connect(Delete1, &QAction::triggered, this, [this] { Guarded([&] { Delete1Click(); }); });
    connect(DPGrid, &TStatementGrid::DoubleClicked, this,
            [this] { Guarded([&] { DPGridDblClick(); }); });
    DPGrid->PopupMenu = DPPopup;
    DPGrid->BeforePaint = [this] { PaintRows(); };
    DPGrid->DrawCell = [this](QPainter& p, int col, int row, const QRect& r, bool sel) {
        DPGridDrawCell(p, col, row, r, sel);
    };
    DPGrid->DragOver = [this](const QMimeData* m, const QPoint& at) {
        return DPGridDragOver(m, at);
    };
    DPGrid->DragDrop = [this](const QMimeData* m, const QPoint& at) { DPGridDragDrop(m, at); };
    for (int col = 0; col < kDeprecColumns; ++col)
        BoxTagged(100 + col)->OnPaint = [this](TPaintBox* b, QPainter& p) { PaintBoxPaint(b, p); };
}

const std::vector<DeprecRow>& TDPPanelFm::PaintRows() {
    const BookFigures& figures = Figures(); // may drop the rows of another book
    if (!rowsValid_) {
        rows_.clear();
        const TSubjectRefList* list = DPGrid->List();
        for (int row = 0; row < kDeprecRows; ++row)
            rows_.push_back(sheet::DPRow(list, row, figures));
        rowsValid_ = true;
    }
    return rows_;
}

void TDPPanelFm::RefreshPage(QObject*) {
    EnsureRefList(CurrentBook, StatementList::DeprecAssets);
    DPGrid->SetListLink(StatementList::DeprecAssets);
    rowsValid_ = false;
    // The typed breakdown rows, and the warning when the rent differs from line 23.
    sheet::Content typed;
    sheet::FillDetailTables(typed, CurrentBook, true);
    for (const sheet::TextPlace& t : Sheet->Layout().texts)
        if (QLabel* label = t.field ? nullptr : LabelNamed(t.name))
            label->setText(typed.texts.count(t.name) ? typed.texts.at(t.name) : QString());
    RepaintDescendants(Panel1);
}

sheet::Content TDPPanelFm::SheetContent() const {
    return sheet::DPContent(CurrentBook, ColFontSizeQuery1, FieldNamed("Memo1")->toPlainText());
}

void TDPPanelFm::DPGridDrawCell(QPainter& p, int col, int row, const QRect& rect, bool selected) {
    const std::vector<DeprecRow>& rows = PaintRows();
    sheet::Cell cell = sheet::DPCell(rows[size_t(row)], col, ColFontSizeQuery1);
    if (!rows[size_t(row)].subject)
        cell.text = DPGrid->Cells(col, row);
    sheet::PaintCell(p, rect, cell, selected);
}

void TDPPanelFm::PaintBoxPaint(TPaintBox* box, QPainter& p) {
    const int col = box->Tag - 100;
    if (col < 0 || col >= kDeprecColumns)
        return;
    sheet::PaintBox(p, box->rect(), sheet::DPTotalCell(DeprecTotalsTexts(PaintRows()), col));
}

bool TDPPanelFm::DPGridDragOver(const QMimeData* source, const QPoint&) {
    return DPGrid->Linked() && ListAccepts(StatementList::DeprecAssets, ExplorerSubject(source));
}

void TDPPanelFm::DPGridDragDrop(const QMimeData* source, const QPoint& at) {
    if (TAcntSubject* s = ExplorerSubject(source)) {
        const int row = DPGrid->RowAt(at);
        if (row >= 0)
            PlaceAssetOnRow(EnsureRefList(CurrentBook, StatementList::DeprecAssets), s, row);
    }
    rowsValid_ = false;
    RepaintDescendants(Panel1);
    AnnounceBookChange(BookChange::Lists);
}

void TDPPanelFm::Edit1Click() {
    TSubjectRefList* list = DPGrid->List();
    if (!list)
        return;
    auto* asset = As<TDeprecProperty>(list->SubjectAt(0, DPGrid->Selection().top));
    if (!asset)
        return;
    TDPEditFm dialog(this);
    dialog.Asset = asset;
    dialog.EditDeprec();
}

void TDPPanelFm::Delete1Click() {
    if (TSubjectRefList* list = DPGrid->List())
        ClearRow(list, DPGrid->Selection().top);
    rowsValid_ = false;
    RepaintDescendants(Panel1);
    AnnounceBookChange(BookChange::Lists);
}

} // namespace zf
