/*
 * Three dialogs around a book's consumption tax. The first computes the year's figures, shows them
 * in a grid under a memo of notices and keeps the computed report, so that the grid, the lines
 * behind a figure and the saved PDF start from one result. The second lists the lines of one
 * figure and adds them up. The third loads the settings and a row per ledger subject into widgets
 * and leaves the book alone until OK, which writes through the edit commands. Text is converted
 * between the book's Shift-JIS strings and QString at the widgets.
 */
#include "settlement/VatForm.h"

#include "edit/InventoryCount.h"
#include "edit/VatCommands.h"
#include "model/BookText.h"
#include "platform/Sjis.h"
#include "sheet/VatSheet.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zf {

namespace {

// Leaves ItemIsEditable out of the flags, so the cell can be selected but not typed into. The
// table that gets the item through setItem owns it from then on.
QTableWidgetItem* Cell(const QString& text, bool amount = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (amount)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString Yen(int64_t v) {
    return FromSjis(FormatGrouped(v));
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(Qs(caption), parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TVatForm

TVatForm::TVatForm(const TAccountBook* book, QWidget* parent)
    : TDialogForm("VatForm", parent), book_(book) {
    setWindowTitle(Qs("消費税の計算"));
    setFont(PGothic(13));
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);
    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName("TitleLabel");
    layout->addWidget(TitleLabel);
    NoticeMemo = new QPlainTextEdit(this);
    NoticeMemo->setObjectName("NoticeMemo");
    NoticeMemo->setReadOnly(true);
    NoticeMemo->setMaximumHeight(90);
    layout->addWidget(NoticeMemo);
    FigureGrid = new QTableWidget(0, 6, this);
    FigureGrid->setObjectName("FigureGrid");
    FigureGrid->setHorizontalHeaderLabels({Qs("様式"), Qs("番号"), Qs("項目"), Qs("6.24%適用分 A"),
                                           Qs("7.8%適用分 B"), Qs("合計 C")});
    FigureGrid->verticalHeader()->hide();
    FigureGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FigureGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FigureGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(FigureGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(Qs("数字をダブルクリックすると集計した仕訳を表示します"), this));
    buttons->addStretch(1);
    SavePdfBtn = Button(this, "SavePdfBtn", "PDFに保存(&P)...");
    CloseBtn = Button(this, "CloseBtn", "閉じる");
    buttons->addWidget(SavePdfBtn);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    // A double click, or Enter on the row.
    connect(FigureGrid, &QTableWidget::activated, this, [this](const QModelIndex& index) {
        // The grid row serves as the index into report_.rows: Refresh fills one row per entry in
        // the same order, and the grid is not sorted. Turning sorting on would open the wrong
        // figure's lines.
        Guarded([&] { FigureGridDblClick(index.row()); });
    });
    connect(SavePdfBtn, &QPushButton::clicked, this,
            [this] { Guarded([&] { SavePdfBtnClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Has to follow the creation of TitleLabel, NoticeMemo and FigureGrid, which it writes to.
    Refresh();
    FigureGrid->setFocus();
    // A refused return can leave no rows, and so no cell to make current.
    if (FigureGrid->rowCount() > 0)
        FigureGrid->setCurrentCell(0, 2);
}

// Empties the last result first, so that when ComputeVat refuses, report_ stays empty and no old
// figures remain in the grid. Only EVatRefused is handled here; any other exception goes on to the
// caller with the grid not yet refilled.
void TVatForm::Refresh() {
    report_ = VatReport();
    advice_.clear();
    QStringList notes;
    try {
        report_ = ComputeVat(book_);
        advice_ = CompareVatMethods(book_).advice;
        // Reached only when both calls above succeeded; a refusal by either puts its message in
        // the title instead.
        TitleLabel->setText(
            Qs("%1年分　%2").arg(report_.year).arg(FromSjis(VatMethodName(report_.method))));
    } catch (const EVatRefused& e) {
        TitleLabel->setText(FromSjis(e.Message()));
    }
    for (const std::string& n : report_.notices)
        notes << FromSjis(n);
    if (report_.method == VatMethod::Honsoku)
        notes << Qs("個別対応方式は計算しません（一括比例配分方式または全額控除です）");
    if (!advice_.empty())
        notes << FromSjis(advice_);
    // The check reads the book and not report_, so its warnings appear even when the return was
    // refused.
    for (const VatClassIssue& issue : VatClassCheck(book_))
        notes << Qs("警告：伝票%1 %2 %3 %4 %5：%6")
                     .arg(issue.line.slipNo)
                     .arg(FromSjis(MonthDayText(issue.line.date)))
                     .arg(FromSjis(issue.line.subject))
                     .arg(FromSjis(TaxClassText(issue.line.cls)))
                     .arg(FromSjis(FormatYenGrouped(issue.line.amount)))
                     .arg(FromSjis(issue.message));
    NoticeMemo->setPlainText(notes.join('\n'));
    // Cuts off surplus rows of an earlier call. In the rows that stay, setItem deletes the item it
    // replaces.
    FigureGrid->setRowCount(int(report_.rows.size()));
    for (int i = 0; i < int(report_.rows.size()); ++i) {
        const VatRow& r = report_.rows[size_t(i)];
        FigureGrid->setItem(i, 0, Cell(FromSjis(r.form)));
        FigureGrid->setItem(i, 1, Cell(FromSjis(r.number)));
        FigureGrid->setItem(i, 2, Cell(FromSjis(r.caption)));
        // A and B are optional: a row without one shows a blank cell, which is not the same as a
        // figure of 0.
        FigureGrid->setItem(i, 3, Cell(r.a ? Yen(*r.a) : QString(), true));
        FigureGrid->setItem(i, 4, Cell(r.b ? Yen(*r.b) : QString(), true));
        FigureGrid->setItem(i, 5, Cell(r.text.empty() ? Yen(r.c) : FromSjis(r.text), true));
    }
    FigureGrid->resizeColumnToContents(0);
}

// Takes the figure from the report of the last Refresh but collects its lines from the book as it
// stands now, so the two agree only while the book has not changed since. A row outside the
// report, such as -1 when no row is current, is ignored.
void TVatForm::FigureGridDblClick(int row) {
    if (row < 0 || row >= int(report_.rows.size()))
        return;
    const VatRow& r = report_.rows[size_t(row)];
    if (!r.trace) {
        AppDialogs().Message(Qs("この数字は他の数字から計算します（集計した仕訳はありません）"));
        return;
    }
    TVatLinesDlg dialog(FromSjis(r.form + " " + r.number + " " + r.caption),
                        VatTraceLines(book_, {}, r.trace, r.kubun), this);
    dialog.exec();
}

// Writes report_ and advice_ as the last Refresh left them, without computing again, so the PDF
// matches the screen. Cancelling the file dialog ends it silently.
void TVatForm::SavePdfBtnClick() {
    FileDialogOptions o;
    o.fileName = Qs("消費税.pdf");
    o.defaultExt = ".pdf";
    o.filter = Qs("PDFファイル|*.pdf|すべてのファイル|*.*");
    const std::optional<QString> path = AppDialogs().SaveFile(o);
    if (!path)
        return;
    // WithDefaultExt leaves a name that has a suffix as it is, so a name SaveFile has already
    // completed is not extended twice. An empty error string means success.
    const QString error =
        sheet::WriteVatPdf(WithDefaultExt(*path, o.defaultExt), report_, FromSjis(advice_));
    if (!error.isEmpty())
        AppDialogs().Error(error);
}

// ---------------------------------------------------------------------------------------------
// TVatLinesDlg

TVatLinesDlg::TVatLinesDlg(const QString& caption, const std::vector<VatLine>& lines,
                           QWidget* parent)
    : TDialogForm("VatLinesDlg", parent) {
    setWindowTitle(caption);
    setFont(PGothic(13));
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);
    LineGrid = new QTableWidget(int(lines.size()), 6, this);
    LineGrid->setObjectName("LineGrid");
    LineGrid->setHorizontalHeaderLabels(
        {Qs("伝票"), Qs("日付"), Qs("科目"), Qs("区分"), Qs("インボイス"), Qs("金額")});
    LineGrid->verticalHeader()->hide();
    LineGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Currency total;
    for (int i = 0; i < int(lines.size()); ++i) {
        const VatLine& l = lines[size_t(i)];
        LineGrid->setItem(i, 0, Cell(QString::number(l.slipNo), true));
        LineGrid->setItem(i, 1, Cell(FromSjis(MonthDayText(l.date))));
        LineGrid->setItem(i, 2, Cell(FromSjis(l.subject)));
        QString cls = FromSjis(TaxClassText(l.cls));
        // A kubun of 0 means the line has none. With 2, 第2種 is appended to the class.
        if (l.kubun)
            cls += Qs(" 第%1種").arg(l.kubun);
        LineGrid->setItem(i, 3, Cell(cls));
        LineGrid->setItem(i, 4, Cell(l.noInvoice ? Qs("なし") : QString()));
        LineGrid->setItem(i, 5, Cell(FromSjis(FormatYenGrouped(l.amount)), true));
        // Summed in the loop that fills the rows, so the label below covers exactly the lines
        // shown.
        total += l.amount;
    }
    LineGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(LineGrid, 1);
    TotalLabel = new QLabel(
        Qs("%1行　合計（税込）%2円").arg(lines.size()).arg(FromSjis(FormatYenGrouped(total))),
        this);
    TotalLabel->setObjectName("TotalLabel");
    layout->addWidget(TotalLabel);
    auto* close = Button(this, "CloseBtn", "閉じる");
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// ---------------------------------------------------------------------------------------------
// TVatSettingsDlg

TVatSettingsDlg::TVatSettingsDlg(TAccountBook* book, QWidget* parent)
    : TDialogForm("VatSettingsDlg", parent), book_(book) {
    setWindowTitle(Qs("消費税の設定"));
    setFont(PGothic(15));
    const TVatSettings* v = book->Vat();
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    StatusBox = new QComboBox(this);
    StatusBox->setObjectName("StatusBox");
    StatusBox->addItems({Qs("未設定"), Qs("免税事業者"), Qs("課税事業者")});
    StatusBox->setCurrentIndex(v->StatusValue());
    form->addRow(Qs("事業者"), StatusBox);
    MethodBox = new QComboBox(this);
    MethodBox->setObjectName("MethodBox");
    // Index m stands for VatMethod(m), and OK stores the index, so the names must go in by number
    // without gaps.
    for (int m = 0; m <= 4; ++m)
        MethodBox->addItem(FromSjis(VatMethodName(VatMethod(m))));
    MethodBox->setCurrentIndex(v->MethodValue());
    form->addRow(Qs("計算方式"), MethodBox);
    KubunBox = new QComboBox(this);
    KubunBox->setObjectName("KubunBox");
    for (const char* k : {"第一種（卸売業）", "第二種（小売業等）", "第三種（製造業等）",
                          "第四種（その他）", "第五種（サービス業等）", "第六種（不動産業）"})
        KubunBox->addItem(Qs(k));
    // Stored as 1 to 6 but indexed 0 to 5: a stored 3 selects index 2. An unset 0 gives -1, which
    // max raises to 0, the first item.
    KubunBox->setCurrentIndex(std::max(0, v->Kubun() - 1));
    form->addRow(Qs("簡易課税の事業区分（帳簿の既定）"), KubunBox);
    FiledCheck = new QCheckBox(Qs("簡易課税制度選択届出書を提出している"), this);
    FiledCheck->setObjectName("FiledCheck");
    FiledCheck->setChecked(v->KaniFiled());
    form->addRow(QString(), FiledCheck);
    RegisteredEdit =
        new QLineEdit(v->Registered() ? FromSjis(MonthDayText(v->Registered())) : QString(), this);
    RegisteredEdit->setObjectName("RegisteredEdit");
    RegisteredEdit->setEnabled(book->Year() == 2023);
    form->addRow(Qs("登録日（2023年分、月/日）"), RegisteredEdit);
    // OK parses this text back, so what is stored afterwards is the amount after TruncYen, as
    // shown.
    InterimEdit = new QLineEdit(FromSjis(FormatGrouped(v->Interim().TruncYen())), this);
    InterimEdit->setObjectName("InterimEdit");
    form->addRow(Qs("中間納付税額"), InterimEdit);
    InterimLocalEdit = new QLineEdit(FromSjis(FormatGrouped(v->InterimLocal().TruncYen())), this);
    InterimLocalEdit->setObjectName("InterimLocalEdit");
    form->addRow(Qs("中間納付譲渡割額"), InterimLocalEdit);
    layout->addLayout(form);
    MethodNote =
        new QLabel(Qs("2割特例は2023〜2026年分、3割特例は2027・2028年分。本則課税は全額控除"
                      "または一括比例配分方式で計算します（個別対応方式は計算しません）"),
                   this);
    MethodNote->setObjectName("MethodNote");
    MethodNote->setWordWrap(true);
    layout->addWidget(MethodNote);

    SubjectGrid = new QTableWidget(0, 3, this);
    SubjectGrid->setObjectName("SubjectGrid");
    SubjectGrid->setHorizontalHeaderLabels({Qs("科目"), Qs("消費税区分"), Qs("事業区分")});
    SubjectGrid->verticalHeader()->hide();
    SubjectGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    SubjectGrid->setMinimumHeight(260);
    // A stack for a depth-first walk in ledger order. Entries come off the end, so siblings are
    // pushed in reverse: for A with child A1, then B, the stack holds B, A; A comes off, A1 goes
    // on, and the rows read A, A1, B. Notes are not pushed, which leaves out what is below them
    // too.
    std::vector<std::pair<TAcntSubject*, int>> walk;
    if (TAcntLedger* ledger = Ledger(book))
        for (auto it = ledger->Children().rbegin(); it != ledger->Children().rend(); ++it)
            if (!(*it)->AsNote())
                walk.push_back({*it, 0});
    while (!walk.empty()) {
        auto [subject, depth] = walk.back();
        walk.pop_back();
        const int row = SubjectGrid->rowCount();
        SubjectGrid->insertRow(row);
        // Pushed in step with insertRow, so subjects_[row] is the subject of that row; OkBtnClick
        // relies on it.
        subjects_.push_back(subject);
        SubjectGrid->setItem(row, 0,
                             Cell(QString(depth * 2, ' ') + FromSjis(subject->SubjectName())));
        auto* cls = new QComboBox(SubjectGrid);
        const uint8_t own = subject->OwnTaxClass();
        // Index 0 means no class of its own and names the one inherited at present; the items
        // after it have the class number as their index, so OwnTaxClass can select directly.
        cls->addItem(Qs("既定（%1）").arg(FromSjis(TaxClassText(InheritedTaxClass(subject)))));
        for (int c = 1; c < kTaxClassCount; ++c)
            cls->addItem(FromSjis(TaxClassText(TaxClass(c))));
        cls->setCurrentIndex(own);
        SubjectGrid->setCellWidget(row, 1, cls);
        // Only a TAcntProfit subject off the balance sheet gets a second box. In other rows
        // cellWidget(row, 2) is null, which OkBtnClick tests.
        if (!IsBalanceSheetSubject(subject) && subject->Is<TAcntProfit>()) {
            auto* kubun = new QComboBox(SubjectGrid);
            kubun->addItem(Qs("既定"));
            for (int k = 1; k <= 6; ++k)
                kubun->addItem(Qs("第%1種").arg(k));
            // Here 0 is the default and 1 to 6 are themselves, without the shift by one that
            // KubunBox needs.
            kubun->setCurrentIndex(subject->OwnKubun());
            SubjectGrid->setCellWidget(row, 2, kubun);
        }
        const auto& children = subject->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->AsNote())
                walk.push_back({*it, depth + 1});
    }
    layout->addWidget(SubjectGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBtn = Button(this, "OkBtn", "OK");
    OkBtn->setDefault(true);
    CancelBtn = Button(this, "CancelBtn", "キャンセル");
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, [this] { Guarded([&] { OkBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Converts the fields into a copy of the settings before anything is stored: an exception from a
// conversion leaves the book unchanged, and as accept() comes last, the dialog stays open. The
// copy starts from the stored settings, so a value without a widget here is carried over.
void TVatSettingsDlg::OkBtnClick() {
    TVatSettings s;
    s.CopyFrom(*book_->Vat());
    s.SetStatusValue(StatusBox->currentIndex());
    s.SetMethodValue(MethodBox->currentIndex());
    // The 事業区分 is kept only when it is not the default 第一種, so that an untouched book stays.
    s.SetKubun(KubunBox->currentIndex() == 0 && book_->Vat()->Kubun() == 0
                   ? 0
                   : KubunBox->currentIndex() + 1);
    s.SetKaniFiled(FiledCheck->isChecked());
    const QString reg = RegisteredEdit->text().trimmed();
    // A blank date stores 0, which the constructor shows as blank again.
    s.SetRegistered(reg.isEmpty() ? 0 : ToBookDate(book_, ToSjis(reg)));
    s.SetInterim(
        AmountTextToCurr(ToSjis(InterimEdit->text().isEmpty() ? Qs("0") : InterimEdit->text())));
    s.SetInterimLocal(AmountTextToCurr(
        ToSjis(InterimLocalEdit->text().isEmpty() ? Qs("0") : InterimLocalEdit->text())));
    SetVatSettings(book_, s);
    // Only subjects whose box differs from their stored value get a command.
    for (int row = 0; row < int(subjects_.size()); ++row) {
        TAcntSubject* subject = subjects_[size_t(row)];
        const auto* cls = static_cast<QComboBox*>(SubjectGrid->cellWidget(row, 1));
        if (cls->currentIndex() != subject->OwnTaxClass())
            SetSubjectTaxClass(subject, TaxClass(cls->currentIndex()));
        if (const auto* kubun = static_cast<QComboBox*>(SubjectGrid->cellWidget(row, 2));
            kubun && kubun->currentIndex() != subject->OwnKubun())
            SetSubjectKubun(subject, kubun->currentIndex());
    }
    accept();
}

bool TVatSettingsDlg::Edit() {
    return exec() == QDialog::Accepted;
}

} // namespace zf
