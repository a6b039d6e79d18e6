/*
 * Lets the user choose an asset that is not yet on the depreciation schedule, places it there and
 * opens the entry dialog for it. ChooseDeprecAsset runs TDPAssetDlg over the unplaced assets;
 * RegisterDeprecAsset places the asset, turns the schedule panel to its row if that panel exists,
 * and runs TDPEditFm. It notes beforehand whether the asset already had a row, since only a
 * placement made here may be taken back.
 */
#include "settlement/DPRegister.h"

#include "BookBinding.h"
#include "edit/DeprecEntry.h"
#include "edit/ListPlacement.h"
#include "model/Deprec.h"
#include "platform/Sjis.h"
#include "settlement/DPEdit.h"
#include "settlement/DPPanel.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zf {

TDPAssetDlg::TDPAssetDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("DPAssetDlg");
    setWindowTitle(Qs("減価償却資産の登録"));
    setFont(PGothic(15));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(Qs("減価償却費の計算に載せる資産を選んで下さい"), this));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    top->addWidget(ListBox1);
    OKBtn = new QPushButton(Qs("OK"), this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(Qs("ｷｬﾝｾﾙ"), this);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    top->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TDPAssetDlg::SetAssets(const std::vector<TDeprecProperty*>& assets) {
    // List rows and assets_ keep the same order, which is how Chosen gets from the current row
    // back to the asset. The pointers are not owned.
    assets_ = assets;
    ListBox1->clear();
    for (const TDeprecProperty* a : assets)
        ListBox1->addItem(FromSjis(a->SubjectName()));
    // The first row is preselected so that Enter can accept it through the default OK button; -1
    // leaves an empty list without a current row.
    ListBox1->setCurrentRow(assets.empty() ? -1 : 0);
    ListBox1->setFocus();
}

TDeprecProperty* TDPAssetDlg::Chosen() const {
    // Meaningful only after exec has returned, as it relies on the dialog's result. The range
    // check below covers currentRow() being -1.
    if (result() != QDialog::Accepted)
        return nullptr;
    const int row = ListBox1->currentRow();
    return row >= 0 && row < int(assets_.size()) ? assets_[size_t(row)] : nullptr;
}

TDeprecProperty* ChooseDeprecAsset(QWidget* parent) {
    const std::vector<TDeprecProperty*> assets = UnplacedDeprecAssets(CurrentBook);
    if (assets.empty()) {
        AppDialogs().Message(Qs("減価償却費の計算に載せていない減価償却資産はありません．資産の下に"
                                "有形固定資産科目を作って下さい"));
        return nullptr;
    }
    TDPAssetDlg dialog(parent);
    dialog.SetAssets(assets);
    dialog.exec();
    return dialog.Chosen();
}

void RegisterDeprecAsset(QWidget* parent, TAcntSubject* asset, int row) {
    if (!asset)
        return;
    CheckDeprecEntry(CurrentBook);
    TSubjectRefList* list = EnsureRefList(CurrentBook, StatementList::DeprecAssets);
    // Has to be asked before the placement; afterwards the asset would be found in either case.
    const bool placedBefore = IndexOfSubject(list, asset) >= 0;
    // A row of 0 or more is used as given. Below 0, the overload that takes a book picks the row
    // and returns it, so that the panel can turn to it.
    if (row >= 0)
        PlaceAssetOnRow(list, asset, row);
    else
        row = RegisterDeprecAsset(CurrentBook, asset);
    if (DPPanelFm)
        DPPanelFm->ShowListRow(row);
    // The schedule shows the row while the dialog is open, behind it.
    AnnounceBookChange(BookChange::Contents);
    TDPEditFm dialog(parent);
    dialog.Asset = static_cast<TDeprecProperty*>(asset); // a depreciable asset by now
    if (dialog.EditDeprec() || placedBefore)
        return;
    // Cancelled: the row this registration placed goes again, so no empty asset is left on
    // the schedule (a row placed before, by a drop, stays).
    list->RemoveReference(asset);
    // ShowListRow also drops the panel's cached schedule, so the removed row disappears from view.
    if (DPPanelFm)
        DPPanelFm->ShowListRow(row);
    AnnounceBookChange(BookChange::Lists);
}

} // namespace zf
