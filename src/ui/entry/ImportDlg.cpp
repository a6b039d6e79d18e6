/*
 * Turns a bank statement file into slips through a preview the user can correct. The constructor
 * keeps the file's bytes; Reread parses them into statement_ with the chosen encoding, era and
 * columns, and Rebuild matches that statement against the book, the chosen account and the book's
 * rules to make preview_. The table model holds no rows of its own: it reads and edits the
 * dialog's preview_, so a replaced preview must be followed by the model's Reset. Edits to rows
 * live only in the preview until the import stores them, and a Rebuild drops them.
 */
#include "entry/ImportDlg.h"

#include "BookBinding.h"
#include "Setups.h"
#include "edit/ImportSlips.h"
#include "platform/Sjis.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zf {
namespace {

QString DateText(TDateTime d) {
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    return QString::asprintf("%04d/%02d/%02d", y, m, day);
}

// A ticked duplicate has the state New but keeps its duplicate flag, so it is worded apart from a
// row that is really new.
QString StateText(const ImportRow& row) {
    switch (row.State()) {
    case RowState::New:
        return row.duplicate ? Qs("重複・取り込む") : Qs("新規");
    case RowState::Duplicate:
        return Qs("重複");
    case RowState::NoSubject:
        return Qs("科目なし");
    case RowState::Unreadable:
        // The problem noted on the row goes before the reason given by the statement reader, which
        // is used only when the row has none.
        return Qs("読めない：") + FromSjis(row.problem.empty() ? row.source.reason : row.problem);
    }
    return {};
}

// The leaf subjects below the assets and liabilities: where a statement's money lies.
void AccountSubjects(const TAcntSubject* s, std::vector<TAcntSubject*>& out) {
    // Walks depth first, so the subjects come out in ledger order. Notes are skipped and don't
    // count as children: a subject whose children are all notes is still a leaf and is listed,
    // while one with a real subject below it is entered instead of listed.
    for (TAcntSubject* c : s->Children()) {
        if (c->AsNote())
            continue;
        bool leaf = true;
        for (const TAcntSubject* g : c->Children())
            leaf = leaf && g->AsNote();
        if (leaf)
            out.push_back(c);
        else
            AccountSubjects(c, out);
    }
}

} // namespace

TImportRowsModel::TImportRowsModel(const TAccountBook* book, ImportPreview* preview,
                                   QObject* parent)
    : QAbstractTableModel(parent), book_(book), preview_(preview) {}

// A table has no rows below a cell, so a valid parent gets 0, as Qt expects of table models.
int TImportRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(preview_->rows.size());
}

int TImportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TImportRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= preview_->rows.size())
        return {};
    const ImportRow& row = preview_->rows[size_t(index.row())];
    // Only a duplicate that could be read and has no problem gets a check box. For other rows this
    // role falls through to the empty value below, which the view draws as no box at all.
    if (role == Qt::CheckStateRole && index.column() == StateCol && row.duplicate &&
        row.source.readable && row.problem.empty())
        return row.storeAnyway ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole && (index.column() == AmountCol || index.column() == LineCol))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Display and edit share the same texts, so a cell's editor opens with what the cell shows.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case LineCol:
        return row.source.line;
    case DateCol:
        // An unreadable line has no date or amount to trust, so both cells stay blank and only the
        // state column tells why.
        return row.source.readable ? DateText(row.source.date) : QString();
    case AmountCol:
        return row.source.readable ? FromSjis(FormatYenGrouped(row.source.amount)) : QString();
    case SubjectCol:
        return FromSjis(row.subject);
    case SummaryCol:
        return FromSjis(row.summary);
    case StateCol:
        return StateText(row);
    }
    return {};
}

QVariant TImportRowsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The names stand in the order of the column constants; a new column needs its name here at
    // the same position.
    static const char* const names[] = {"行", "日付", "金額", "科目", "摘要", "状態"};
    return section >= 0 && section < ColumnCount ? Qs(names[section]) : QVariant();
}

Qt::ItemFlags TImportRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == SubjectCol || index.column() == SummaryCol)
        f |= Qt::ItemIsEditable;
    // Validity is tested before the row is looked up, since Qt may ask for the flags of an invalid
    // index, whose row is -1.
    if (index.column() == StateCol && index.isValid() &&
        preview_->rows[size_t(index.row())].duplicate)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Takes three kinds of edit: the tick on a duplicate, a subject and a summary. ChooseRow sets
// subject and summary together, so editing one cell passes the row's present value for the other.
bool TImportRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid())
        return false;
    const size_t i = size_t(index.row());
    const ImportRow& row = preview_->rows[i];
    bool done = false;
    // If the conversion or the edit throws, done stays false: the view is told the edit failed and
    // no change is signalled.
    Guarded([&] {
        if (role == Qt::CheckStateRole && index.column() == StateCol) {
            SetStoreAnyway(book_, *preview_, i, value.toInt() == Qt::Checked);
            done = true;
        } else if (role == Qt::EditRole && index.column() == SubjectCol) {
            ChooseRow(book_, *preview_, i, ToSjisForBook(value.toString()), row.summary);
            done = true;
        } else if (role == Qt::EditRole && index.column() == SummaryCol) {
            ChooseRow(book_, *preview_, i, row.subject, ToSjisForBook(value.toString()));
            done = true;
        }
    });
    if (done) {
        // The whole row is repainted because a new subject or tick also changes the state column.
        // RowsChanged then lets the dialog count its figures again.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        emit RowsChanged();
    }
    return done;
}

// Makes the view read all rows again after the dialog has changed the preview behind the model. A
// reset also loses the current row, so callers that want to keep it must read it before and select
// it afterwards.
void TImportRowsModel::Reset() {
    beginResetModel();
    endResetModel();
}

TImportDlg::TImportDlg(TAccountBook* book, const QString& file, QWidget* parent)
    : TDialogForm("ImportDlg", parent), book_(book) {
    setWindowTitle(Qs("明細の取り込み"));
    setFont(PGothic(15));
    resize(900, 560);
    QFile in(file);
    // Thrown out of the constructor, so no dialog exists for a file that can't be opened and the
    // caller has to handle it. A file that opens but can't be parsed is treated differently at the
    // end of the constructor.
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(ToSjis(file + Qs(" を開けません")));
    const QByteArray bytes = in.readAll();
    // The bytes are kept undecoded, so another encoding or other columns can be tried without
    // opening the file again. The explicit length keeps any zero bytes.
    bytes_.assign(bytes.constData(), size_t(bytes.size()));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto label = [this](const char* text) { return new QLabel(Qs(text), this); };
    AccountCombo = new QComboBox(this);
    AccountCombo->setObjectName("AccountCombo");
    std::vector<TAcntSubject*> accounts;
    for (TAcntSubject* root : {AssetRoot(Ledger(book)), LiabilityRoot(Ledger(book))})
        if (root)
            AccountSubjects(root, accounts);
    // The ordinary deposit account is chosen beforehand if the ledger has it; otherwise the combo
    // stays on its first item.
    for (TAcntSubject* s : accounts) {
        AccountCombo->addItem(FromSjis(s->SubjectName()));
        if (s->SubjectName() == sj("普通預金"))
            AccountCombo->setCurrentIndex(AccountCombo->count() - 1);
    }
    EncodingCombo = new QComboBox(this);
    EncodingCombo->setObjectName("EncodingCombo");
    EncodingCombo->addItems({Qs("自動"), Qs("UTF-8"), Qs("CP932")});
    EraCombo = new QComboBox(this);
    EraCombo->setObjectName("EraCombo");
    EraCombo->addItems({Qs("令和"), Qs("平成")});
    ColumnsEdit = new QLineEdit(this);
    ColumnsEdit->setObjectName("ColumnsEdit");
    ColumnsEdit->setPlaceholderText("date=1,text=2,out=3,in=4,balance=5");
    ReadBtn = new QPushButton(Qs("読み直す"), this);
    ReadBtn->setObjectName("ReadBtn");
    top->addWidget(label("口座の科目"));
    top->addWidget(AccountCombo);
    top->addWidget(label("文字コード"));
    top->addWidget(EncodingCombo);
    top->addWidget(label("年だけの日付の元号"));
    top->addWidget(EraCombo);
    top->addWidget(label("列"));
    top->addWidget(ColumnsEdit, 1);
    top->addWidget(ReadBtn);
    layout->addLayout(top);

    model_ = new TImportRowsModel(book, &preview_, this);
    RowsView = new QTableView(this);
    RowsView->setObjectName("RowsView");
    // The model has to be set before the signals are connected below, because the view's selection
    // model is made for it here.
    RowsView->setModel(model_);
    RowsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    RowsView->setSelectionMode(QAbstractItemView::SingleSelection);
    RowsView->verticalHeader()->hide();
    RowsView->horizontalHeader()->setStretchLastSection(true);
    RowsView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    layout->addWidget(RowsView, 1);

    auto* rowLine = new QHBoxLayout;
    SubjectEdit = new QLineEdit(this);
    SubjectEdit->setObjectName("SubjectEdit");
    SummaryEdit = new QLineEdit(this);
    SummaryEdit->setObjectName("SummaryEdit");
    SetRowBtn = new QPushButton(Qs("行に設定(&S)"), this);
    SetRowBtn->setObjectName("SetRowBtn");
    MakeRuleBtn = new QPushButton(Qs("規則にする(&R)"), this);
    MakeRuleBtn->setObjectName("MakeRuleBtn");
    RulesBtn = new QPushButton(Qs("規則の編集(&E)..."), this);
    RulesBtn->setObjectName("RulesBtn");
    rowLine->addWidget(label("科目"));
    rowLine->addWidget(SubjectEdit, 1);
    rowLine->addWidget(label("摘要"));
    rowLine->addWidget(SummaryEdit, 2);
    rowLine->addWidget(SetRowBtn);
    rowLine->addWidget(MakeRuleBtn);
    rowLine->addWidget(RulesBtn);
    layout->addLayout(rowLine);

    CountsLabel = new QLabel(this);
    CountsLabel->setObjectName("CountsLabel");
    BalanceLabel = new QLabel(this);
    BalanceLabel->setObjectName("BalanceLabel");
    layout->addWidget(CountsLabel);
    layout->addWidget(BalanceLabel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ImportBtn = new QPushButton(Qs("取り込む(&I)"), this);
    ImportBtn->setObjectName("ImportBtn");
    UndoBtn = new QPushButton(Qs("元に戻す(&U)"), this);
    UndoBtn->setObjectName("UndoBtn");
    CloseBtn = new QPushButton(Qs("閉じる(&C)"), this);
    CloseBtn->setObjectName("CloseBtn");
    // No button may be auto-default: Enter in the subject or summary field sets the row, and an
    // auto-default button would be pressed by the same key.
    for (QPushButton* b : {ImportBtn, UndoBtn, CloseBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    for (QPushButton* b : {ReadBtn, SetRowBtn, MakeRuleBtn, RulesBtn})
        b->setAutoDefault(false);
    layout->addLayout(buttons);

    // Wraps a handler so that an exception from it is reported by Guarded and doesn't escape into
    // Qt's event loop.
    auto guard = [this](void (TImportDlg::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    connect(ReadBtn, &QPushButton::clicked, this, guard(&TImportDlg::ReadBtnClick));
    connect(SetRowBtn, &QPushButton::clicked, this, guard(&TImportDlg::SetRowBtnClick));
    connect(SubjectEdit, &QLineEdit::returnPressed, this, guard(&TImportDlg::SetRowBtnClick));
    connect(SummaryEdit, &QLineEdit::returnPressed, this, guard(&TImportDlg::SetRowBtnClick));
    connect(MakeRuleBtn, &QPushButton::clicked, this, guard(&TImportDlg::MakeRuleBtnClick));
    connect(RulesBtn, &QPushButton::clicked, this, guard(&TImportDlg::RulesBtnClick));
    connect(EraCombo, &QComboBox::activated, this, guard(&TImportDlg::ReadBtnClick));
    connect(ImportBtn, &QPushButton::clicked, this, guard(&TImportDlg::ImportBtnClick));
    connect(UndoBtn, &QPushButton::clicked, this, guard(&TImportDlg::UndoBtnClick));
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Connected after the combo was filled, so adding the items and choosing the default don't
    // start a Rebuild. A change of account needs no new parsing; the statement already read is
    // matched again.
    connect(AccountCombo, &QComboBox::currentIndexChanged, this,
            [this] { Guarded([&] { Rebuild(); }); });
    // Uses activated, which fires only on the user's choice. Reread sets this combo itself, and
    // with currentIndexChanged that would start another reading from inside the first.
    connect(EncodingCombo, &QComboBox::activated, this, guard(&TImportDlg::ReadBtnClick));
    connect(RowsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ShowRow(current.row()); });
    connect(model_, &TImportRowsModel::RowsChanged, this, [this] { ShowFigures(); });

    // textEdited comes only from typing, not from setText. So the columns that Reread writes into
    // the field after finding them itself don't count as the user's choice.
    connect(ColumnsEdit, &QLineEdit::textEdited, this, [this] { columnsChosen_ = true; });
    // Columns remembered for the preselected account are used for the first reading. The flag is
    // set by hand because setText doesn't raise textEdited, and without it Reread would ignore the
    // text.
    if (SetupModule)
        if (auto kept = RememberedColumns(SetupModule->ImportColumns(),
                                          ToSjis(AccountCombo->currentText()))) {
            ColumnsEdit->setText(QString::fromStdString(ColumnsOptionText(*kept)));
            columnsChosen_ = true;
        }
    // A file read wrongly is said, and the dialog stays for another encoding or columns.
    Guarded([&] { Reread(); });
}

// The combo holds only names, so the subject is looked up in the ledger at each call.
TAcntSubject* TImportDlg::Account() const {
    return FindSubject(Ledger(book_), ToSjis(AccountCombo->currentText()));
}

// Parses the kept bytes with the options on screen and rebuilds the preview. A malformed column
// text is refused before anything is touched, so the rows shown stay; a failed parse empties them.
void TImportDlg::Reread() {
    StatementOptions options;
    // The combo's index is cast straight to the enum, so items and enumerators must keep the same
    // order. After a successful reading the combo shows the encoding found, and a later reading
    // uses that one unless the user picks the automatic item again.
    options.encoding = StatementEncoding(EncodingCombo->currentIndex());
    options.yearOfMonthDay = book_->Year();
    options.era = EraCombo->currentIndex() == 1 ? ShortYearEra::Heisei : ShortYearEra::Reiwa;
    const QString columns = ColumnsEdit->text().trimmed();
    // The text counts only if it was chosen and isn't blank; otherwise options.columns stays unset
    // and the reader finds the columns itself.
    if (columnsChosen_ && !columns.isEmpty()) {
        options.columns = ParseColumnsOption(columns.toStdString());
        if (!options.columns)
            throw Exception(sj("列の指定は date=1,text=2,out=3,in=4,balance=5 の形で書いて下さい"));
    }
    // Emptied first, so that if ReadStatement throws, the Rebuild in the handler works on an empty
    // statement and not on the previous one. The error is then passed on to be shown by the
    // caller's guard.
    statement_ = Statement();
    try {
        statement_ = ReadStatement(bytes_, options);
    } catch (const EStatementError&) {
        Rebuild();
        throw;
    }
    // What was read: the encoding it was read in, and the columns taken.
    EncodingCombo->setCurrentIndex(statement_.encoding == StatementEncoding::Utf8 ? 1 : 2);
    ColumnsEdit->setText(QString::fromStdString(ColumnsOptionText(statement_.columns)));
    Rebuild();
}

// Replaces the whole preview, so subjects, summaries and ticks set by hand are lost. Where they
// must survive, as after a change of rules, ReapplyRules is used instead.
void TImportDlg::Rebuild() {
    preview_ = BuildImportPreview(book_, statement_, Account(), BookRules(book_));
    model_->Reset();
    RowsView->resizeColumnsToContents();
    ShowFigures();
    // The first row that still needs a subject is where the user starts.
    int first = preview_.rows.empty() ? -1 : 0;
    // With the states New, Duplicate, NoSubject the third row is selected. If no row lacks a
    // subject the first one is, and with no rows at all -1 clears the fields.
    for (size_t i = 0; i < preview_.rows.size(); ++i)
        if (preview_.rows[i].State() == RowState::NoSubject) {
            first = int(i);
            break;
        }
    SelectRow(first);
    // The focus moves to the subject field only when there is something to fill in there.
    if (first >= 0 && preview_.rows[size_t(first)].State() == RowState::NoSubject)
        SubjectEdit->setFocus();
}

void TImportDlg::ShowFigures() {
    CountsLabel->setText(Qs("新規 %1 件　重複 %2 件　科目なし %3 件　読めない行 %4 件")
                             .arg(preview_.Count(RowState::New))
                             .arg(preview_.Count(RowState::Duplicate))
                             .arg(preview_.Count(RowState::NoSubject))
                             .arg(preview_.Count(RowState::Unreadable)));
    // The balance check is optional and is present only for a statement that carries balances.
    if (!preview_.balance) {
        BalanceLabel->setText(Qs("残高の列はありません"));
        return;
    }
    const BalanceCheck& b = *preview_.balance;
    // All four texts go into one arg call, which replaces the places in a single pass, so a
    // percent sign inside a value can't be taken for a place.
    BalanceLabel->setText(
        Qs("%1 の残高　明細 %2　帳簿 %3　%4")
            .arg(DateText(b.date), FromSjis(FormatYenGrouped(b.statement)),
                 FromSjis(FormatYenGrouped(b.book)),
                 b.Difference().IsZero()
                     ? Qs("一致しています")
                     : Qs("差額 %1").arg(FromSjis(FormatYenGrouped(b.Difference())))));
}

int TImportDlg::CurrentRow() const {
    const QModelIndex i = RowsView->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Makes the row current and loads its texts into the fields. ShowRow is called directly as well,
// because currentRowChanged stays silent when that row is current already.
void TImportDlg::SelectRow(int row) {
    if (row < 0) {
        ShowRow(-1);
        return;
    }
    RowsView->setCurrentIndex(model_->index(row, TImportRowsModel::SubjectCol));
    RowsView->selectRow(row);
    ShowRow(row);
}

void TImportDlg::ShowRow(int row) {
    // An invalid index has row -1, so losing the current row blanks both fields. The sign is
    // tested first, since -1 cast to size_t would be a huge number.
    const bool valid = row >= 0 && size_t(row) < preview_.rows.size();
    SubjectEdit->setText(valid ? FromSjis(preview_.rows[size_t(row)].subject) : QString());
    SummaryEdit->setText(valid ? FromSjis(preview_.rows[size_t(row)].summary) : QString());
}

void TImportDlg::ReadBtnClick() {
    Reread();
}

void TImportDlg::SetRowBtnClick() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    ChooseRow(book_, preview_, size_t(row), ToSjisForBook(SubjectEdit->text().trimmed()),
              ToSjisForBook(SummaryEdit->text()));
    const ImportRow& r = preview_.rows[size_t(row)];
    // A subject that is named but has no counter wasn't found in the ledger. The name stays in the
    // row for correction, and the user is only warned; an empty subject gives no warning.
    if (!r.subject.empty() && !r.counter)
        AppDialogs().Warning(Qs("科目「") + FromSjis(r.subject) + Qs("」は帳簿にありません"));
    // This path bypasses the model's setData, so the dialog itself has to signal the changed row
    // and refresh the figures.
    emit model_->dataChanged(model_->index(row, 0),
                             model_->index(row, TImportRowsModel::ColumnCount - 1));
    ShowFigures();
}

void TImportDlg::MakeRuleBtnClick() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    const ImportRow& r = preview_.rows[size_t(row)];
    // A rule needs a text to look for and a subject to give, so a row lacking either is refused.
    if (!r.counter || r.source.text.empty()) {
        AppDialogs().Message(Qs("摘要と科目のある行を選んで下さい"));
        return;
    }
    // The new rule goes to the end of the list. Earlier rules win, so it takes effect only on rows
    // that no rule above it matches.
    preview_.rules.push_back(RuleFromRow(r));
    SetBookRules(book_, preview_.rules);
    AnnounceBookChange(BookChange::Contents);
    // The user's own choices stay; the other rows take the new rule where it matches.
    ReapplyRules(book_, preview_);
    model_->Reset();
    SelectRow(row);
    ShowFigures();
}

void TImportDlg::RulesBtnClick() {
    QDialog editor(this);
    editor.setObjectName("RulesEditor");
    editor.setWindowTitle(Qs("取り込みの規則"));
    editor.resize(640, 360);
    auto* layout = new QVBoxLayout(&editor);
    layout->addWidget(new QLabel(
        Qs("1行に1つ：摘要に含まれる文字列<TAB>科目[<TAB>摘要[<TAB>取引先]]（上の行が優先）"),
        &editor));
    auto* text = new QPlainTextEdit(FromSjis(RulesTsv(preview_.rules)), &editor);
    text->setObjectName("RulesText");
    // Tab separates the fields of a rule, so the key must type a tab and not move to the buttons.
    text->setTabChangesFocus(false);
    layout->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &editor);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &editor, &QDialog::reject);
    // OK closes the editor only if SetRulesText went through. After a refused text the error is
    // shown and the editor stays open with what was typed.
    connect(buttons, &QDialogButtonBox::accepted, &editor, [&] {
        if (Guarded([&] { SetRulesText(text->toPlainText()); }))
            editor.accept();
    });
    editor.exec();
}

void TImportDlg::SetRulesText(const QString& tsv) {
    // Parsing and the subject check both come before any change, so a refused text leaves the
    // preview and the book as they were.
    std::vector<ImportRule> rules = ParseRules(ToSjisForBook(tsv));
    if (const std::string refused = CheckRuleSubjects(book_, rules); !refused.empty())
        throw Exception(refused);
    // Unchanged rules end here, so the book isn't written and no change is announced for a plain
    // OK.
    if (rules == preview_.rules)
        return;
    preview_.rules = std::move(rules);
    SetBookRules(book_, preview_.rules);
    AnnounceBookChange(BookChange::Contents);
    // Read before Reset, which clears the view's current row. ReapplyRules works on the existing
    // rows, so the same number still means the same row.
    const int row = CurrentRow();
    ReapplyRules(book_, preview_);
    model_->Reset();
    SelectRow(row);
    ShowFigures();
}

void TImportDlg::ImportBtnClick() {
    // Ticked duplicates have the state New too, so a statement made up only of duplicates can be
    // imported once one is ticked.
    if (preview_.Count(RowState::New) == 0) {
        AppDialogs().Message(Qs("取り込む行がありません"));
        return;
    }
    const StoredRows stored = StoreImport(book_, preview_); // announced by the edit layer
    // Reached only when the import went through, so columns that led to a failed import aren't
    // remembered. They are kept under the account's name, and only if the user chose them or they
    // came from an earlier import.
    if (SetupModule && columnsChosen_ && preview_.account)
        SetupModule->SetImportColumns(RememberColumns(
            SetupModule->ImportColumns(), preview_.account->SubjectName(), statement_.columns));
    // Counted before Rebuild replaces the preview, so the message speaks of the rows this import
    // left out.
    const int left = preview_.Count(RowState::NoSubject);
    AppDialogs().Message(
        Qs("%1 件を伝票にしました（取り込み %2）").arg(stored.count).arg(stored.importNo) +
        (left ? Qs("．科目のない %1 件は取り込んでいません").arg(left) : QString()));
    // Matches the same statement again, now against a book that holds the new slips.
    Rebuild();
}

// The preview is rebuilt only if slips were really removed; a refusal leaves the user's row edits
// in place.
void TImportDlg::UndoBtnClick() {
    if (UndoLastImportAsked(book_))
        Rebuild();
}

// Asks and then undoes the book's last import, returning true only if the undo was carried out. It
// needs just the book, not an open import dialog.
bool UndoLastImportAsked(TAccountBook* book) {
    const LastImportState state = InspectLastImport(book);
    // Number 0 means there is no import left to undo.
    if (state.importNo == 0) {
        AppDialogs().Message(Qs("元に戻せる取り込みはありません"));
        return false;
    }
    QString kept;
    // Slips changed since the import are kept and listed by number. If slips 41 and 57 out of ten
    // were changed, the question speaks of 8 slips to delete and names "41, 57" as staying.
    for (const TSlip* slip : state.changed)
        kept += (kept.isEmpty() ? "" : ", ") + QString::number(slip->SlipNo());
    QString question =
        Qs("取り込み %1 の伝票 %2 件を削除します").arg(state.importNo).arg(state.unchanged.size());
    if (!kept.isEmpty())
        question += Qs("（取り込んだ後に変更された伝票 %1 は残します）").arg(kept);
    // No is the default answer, so a hasty Enter doesn't delete slips.
    if (!AppDialogs().YesNo(question + Qs("．よろしいですか？"), DialogResult::No))
        return false;
    const UndoneImport undone = UndoLastImport(book);
    AppDialogs().Message(Qs("%1 件の伝票を削除しました").arg(undone.removed) +
                         (kept.isEmpty() ? QString() : Qs("．伝票 %1 は残しました").arg(kept)));
    return true;
}

} // namespace zf
