/*
 * Builds a dialog that shows a tree of three levels at one date: subjects, the partners below
 * each, and each partner's entries that are still open. The constructor makes the widgets and
 * fills the tree once; after that, Enter in the date field runs ShowRows again. Every run throws
 * the old tree away and builds it anew from BuildPartnerBalances, so nothing is kept between runs
 * but the typed text.
 */
#include "books/PartnerBalanceDlg.h"

#include "model/BookText.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"
#include "report/PartnerBalances.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zf {

TPartnerBalanceDlg::TPartnerBalanceDlg(TAccountBook* book, QWidget* parent)
    : TDialogForm("PartnerBalanceDlg", parent), book_(book) {
    setWindowTitle(Qs("取引先別の残高"));
    setFont(PGothic(15));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    DateEdit = new QLineEdit(this);
    DateEdit->setObjectName("DateEdit");
    DateEdit->setPlaceholderText(Qs("12/31"));
    form->addRow(Qs("日付(&D)"), DateEdit);
    layout->addLayout(form);
    DateLabel = new QLabel(this);
    DateLabel->setObjectName("DateLabel");
    layout->addWidget(DateLabel);
    BalanceTree = new QTreeWidget(this);
    BalanceTree->setObjectName("BalanceTree");
    // The order of these headings must match the text lists given to the tree items in ShowRows.
    BalanceTree->setHeaderLabels(
        {Qs("科目・取引先・未決済の取引"), Qs("残高・未決済額"), Qs("伝票番号"), Qs("取引額")});
    BalanceTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(BalanceTree);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CloseBtn = new QPushButton(Qs("閉じる"), this);
    CloseBtn->setObjectName("CloseBtn");
    // A dialog's push buttons are auto-default, so without this Enter in DateEdit would also close
    // the window.
    CloseBtn->setAutoDefault(false);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    connect(DateEdit, &QLineEdit::returnPressed, this, [this] { ShowRows(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    ShowRows();
}

void TPartnerBalanceDlg::ShowRows() {
    // Cleared before the date is read, so a refused date leaves an empty tree under its message,
    // not the balances of another date.
    BalanceTree->clear();
    // A book with no end date (0) falls back to December 31 of its year.
    TDateTime at = book_->EndDate() > 0 ? book_->EndDate() : EncodeDate(book_->Year(), 12, 31);
    const QString typed = DateEdit->text().trimmed();
    if (!typed.isEmpty()) {
        try {
            at = ToBookDate(book_, ToSjis(typed));
        } catch (const Exception& e) {
            DateLabel->setText(FromSjis(e.Message()));
            return;
        }
    }
    int y = 0, m = 0, d = 0;
    DecodeDate(at, y, m, d);
    // Shows the date as resolved, so the user sees which year a typed month and day was taken in.
    DateLabel->setText(Qs("%1年%2月%3日現在").arg(y).arg(m).arg(d));
    auto right = [](QTreeWidgetItem* item) {
        for (int c = 1; c < 4; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    };
    for (const SubjectPartners& s : BuildPartnerBalances(book_, at)) {
        // Subject and partner rows get only two texts; their slip number and amount columns stay
        // blank.
        auto* subject = new QTreeWidgetItem(BalanceTree, {FromSjis(s.subject->SubjectName()),
                                                          FromSjis(FormatYenGrouped(s.balance))});
        right(subject);
        for (const PartnerBalance& p : s.partners) {
            auto* partner = new QTreeWidgetItem(
                subject, {p.partner.empty() ? Qs("（取引先なし）") : FromSjis(p.partner),
                          FromSjis(FormatYenGrouped(p.balance))});
            right(partner);
            for (const OpenItem& item : p.unpaid) {
                int iy = 0, im = 0, id = 0;
                DecodeDate(item.date, iy, im, id);
                // An open item without a slip is the opening balance; one with a slip reads like
                // "3/5" followed by its summary.
                const QString what =
                    item.slip ? Qs("%1/%2 %3").arg(im).arg(id).arg(FromSjis(item.slip->Summary()))
                              : Qs("期首残高");
                // An entry of 10,000 yen with 4,000 still open shows 4,000 in the second column
                // and 10,000 in the last.
                auto* row = new QTreeWidgetItem(
                    partner, {what, FromSjis(FormatYenGrouped(item.open)),
                              item.slip ? QString::number(item.slip->SlipNo()) : QString(),
                              FromSjis(FormatYenGrouped(item.amount))});
                right(row);
            }
        }
    }
    BalanceTree->expandAll();
}

} // namespace zf
