/*
 * Shows the book as a ledger window: picking a subject in the tree on the left fills the list,
 * status bar and month label on the right. FillLedger is where the paths meet: tree selection,
 * month switching, window activation and the book binding's change signal end there, and it draws
 * on shownSubject_, the mode and showMonth_. treeRebuilding_ and bookDiscarded_ hold refreshes
 * back while the tree or the book must not be read. The constructor has to build menus, panes and
 * status bar before it binds commands and applies modes to them. File and year commands pass the
 * work to SetupModule or the core, and ending_ tells closeEvent that the decision to close has
 * been made.
 */
#include "explorer/SbjExpFm.h"
#include "books/PartnerBalanceDlg.h"
#include "edit/BookYearCommand.h"
#include "edit/CarryForward.h"
#include "storage/BookFile.h"

#include "Setups.h"
#include "books/BooksFm.h"
#include "entry/ImportDlg.h"
#include "entry/SlpEdtFm.h"
#include "explorer/EditForm.h"
#include "explorer/SubjectTree.h"
#include "guide/Guide.h"
#include "model/AcntCls.h"
#include "model/BookYear.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Menus.h"
#include "toolkit/Printing.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace zf {

// The destructor nulls this only when it still points to the window going away, so destroying
// another instance leaves it alone.
TSbjExplr* SbjExplr = nullptr;

namespace {

const char* const kFileFilter = "Zanflorデータファイル|*.dfm|すべてのファイル|*.*";
const char* const kCaption = "Zanflor 総勘定元帳 ";

// Shared by open, save as and the carry-forward; the title is left unset, so a caller that wants
// one adds it, as N10Click does.
FileDialogOptions BookFileDialog(const QString& fileName) {
    FileDialogOptions o;
    o.fileName = fileName;
    o.defaultExt = ".dfm";
    o.filter = Qs(kFileFilter);
    return o;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TStatusPanel

TStatusPanel::TStatusPanel(const QString& text, int designWidth)
    : QLabel(text), designWidth_(designWidth) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

// Asks for the design width, or for more when the text needs it: a text 130 wide with a frame of 1
// and no margins needs 130 + 2 * (1 + 0) = 132, which wins over a design width of 100.
QSize TStatusPanel::sizeHint() const {
    const QMargins m = contentsMargins();
    const int needed = fontMetrics().horizontalAdvance(text()) + 2 * (frameWidth() + margin()) +
                       m.left() + m.right();
    return {std::max(designWidth_, needed), QLabel::sizeHint().height()};
}

// Ignores the text, so a long subject name cannot force the whole window wider; ShownText then
// shortens what does not fit.
QSize TStatusPanel::minimumSizeHint() const {
    return {designWidth_, QLabel::minimumSizeHint().height()};
}

// Measures against the same inner width that paintEvent draws in, the contents less the margin on
// both sides. The two must stay in step, or the ellipsis would be cut off or come too early.
QString TStatusPanel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width() - 2 * margin());
}

// QLabel would simply cut off a text that is too wide, so the frame and the shortened text are
// drawn here instead.
void TStatusPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    p.drawText(r, int(alignment() | Qt::TextSingleLine), ShownText());
}

// ---------------------------------------------------------------------------------------------
// TSbjExplr

// Clears ShownSubject when the subject is destroyed (a book replaced, a subject deleted), so the
// explorer never reaches a freed subject, e.g. when it is activated while a message of a book
// open is on screen.
class TSbjExplr::ShownWatch : public TComponent {
public:
    // Has no owner, so nothing else destroys it: the window's destructor must free it.
    explicit ShownWatch(TSbjExplr* owner) : TComponent(nullptr), explr_(owner) {}
    // Called for subjects that SetShownSubject registered with FreeNotification. It only drops the
    // pointers; tree and list are brought up to date by the book change that follows or by the
    // next activation.
    void Notification(TComponent* c, TOperation op) override {
        if (op == TOperation::opRemove && c == explr_->shownSubject_) {
            explr_->shownSubject_ = nullptr;
            // listed_ holds the same pointer. Left in place, it could match a new subject
            // allocated at the same address, and FillLedger would then keep the scroll position of
            // the old ledger.
            explr_->listed_ = {};
        }
        TComponent::Notification(c, op);
    }

private:
    TSbjExplr* explr_;
};

// The order matters: the font is set before BuildPanes measures row heights with it, the watch
// exists before a subject can be shown, and the model exists before the list takes it.
// BindCommands needs the finished tree, list and popup menus.
TSbjExplr::TSbjExplr(QWidget* parent) : TForm("SbjExplr", parent) {
    setWindowTitle(Qs("Zanflor　総勘定元帳"));
    setFont(PGothic(15));
    resize(980, 600); // room for the tree and all six ledger columns
    watch_ = new ShownWatch(this);
    pictures_ = MakeLedgerPictures();
    ledgerModel_ = new LedgerListModel(this);
    ledgerModel_->SetPictures(pictures_);
    BuildMenus();
    BuildPanes();
    BuildStatusBar();
    BindCommands();
    connect(&TBookBinding::Instance(), &TBookBinding::BookChanged, this,
            [this](BookChange what) { Guarded([&] { BookChanged(what); }); });
    // These are the object names given while the controls were built; a control renamed there has
    // to be renamed here too.
    KeepControls(
        {"Splitter1", "ListView1", "ShowMonthly1", "ShowYear1", "ShowHint1", "ShowViewLine"});
    // Sets the state for a window without stored settings: the year view is checked, so the month
    // bar starts hidden. LoadState applies both again after reading a record.
    ApplyMonthMode();
    ApplyHints();
}

TSbjExplr::~TSbjExplr() {
    if (SbjExplr == this)
        SbjExplr = nullptr;
    // The tree's and the list's event filter goes first: it would be called while their
    // destruction runs, through a window that is no longer a TSbjExplr.
    UnbindCommands();
    watch_->Free();
}

void TSbjExplr::BuildMenus() {
    auto action = [this](QMenu* menu, const char* name, const char* caption,
                         void (TSbjExplr::*handler)() = nullptr) {
        return AddMenuAction(menu, name, caption, this, handler);
    };
    auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(name);
    };
    // Without a parent the menu goes on the menu bar. The menu and the action that opens it get
    // separate names, e.g. File1 and File1Action, so a lookup by object name is not ambiguous.
    auto menu = [this](QMenu* parent, const char* name, const char* caption) {
        QMenu* m = parent ? parent->addMenu(Qs(caption)) : menuBar()->addMenu(Qs(caption));
        m->setObjectName(name);
        m->menuAction()->setObjectName(QString(name) + "Action");
        return m;
    };
    menuBar()->setObjectName("MainMenu1");

    File1 = menu(nullptr, "File1", "ファイル(&F)");
    New1 = action(File1, "New1", "新規作成(&N)", &TSbjExplr::New1Click);
    Open1 = action(File1, "Open1", "開く(&O)", &TSbjExplr::Open1Click);
    Save1 = action(File1, "Save1", "上書き保存(&S)", &TSbjExplr::Save1Click);
    Rename2 = action(File1, "Rename2", "名前を付けて保存(&A)", &TSbjExplr::Rename2Click);
    separator(File1, "N5");
    N10 = action(File1, "N10", "次年度への繰越作業...", &TSbjExplr::N10Click);
    Import1 = action(File1, "Import1", "明細の取り込み(&M)...", &TSbjExplr::Import1Click);
    ImportUndo1 =
        action(File1, "ImportUndo1", "明細の取り込みを元に戻す", &TSbjExplr::ImportUndo1Click);
    separator(File1, "N4");
    PrintSetup1 =
        action(File1, "PrintSetup1", "プリンタページの設定", &TSbjExplr::PrintSetup1Click);
    PrintPreview1 =
        action(File1, "PrintPreview1", "印刷プレビュー", &TSbjExplr::PrintPreview1Click);
    Print1 = action(File1, "Print1", "印刷", &TSbjExplr::Print1Click);
    separator(File1, "N3");
    Close1 = action(File1, "Close1", "保存して終了(&E)", &TSbjExplr::Close1Click);
    Exit1 = action(File1, "Exit1", "終了(&X)", &TSbjExplr::Exit1Click);

    Edit2 = menu(nullptr, "Edit2", "編集(&E)");
    YearEdit1 = action(Edit2, "YearEdit1", "会計年度の設定", &TSbjExplr::YearEdit1Click);

    Show1 = menu(nullptr, "Show1", "表示(&V)");
    N1 = action(Show1, "N1", "伝票画面を表示(&D)", &TSbjExplr::N1Click);
    ShowSettle = action(Show1, "ShowSettle", "決算書画面を表示(&K)", &TSbjExplr::ShowSettleClick);
    separator(Show1, "N2");
    // Both view items run the same handler, which tells them apart by sender().
    ShowMonthly1 = action(Show1, "ShowMonthly1", "月別表示(&M)", &TSbjExplr::ShowMonthorYearClick);
    ShowYear1 = action(Show1, "ShowYear1", "通年表示(&Y)", &TSbjExplr::ShowMonthorYearClick);
    separator(Show1, "N8");
    ShowHint1 = action(Show1, "ShowHint1", "ヒントを表示", &TSbjExplr::ShowHint1Click);
    FontChg1 = action(Show1, "FontChg1", "文字の変更", &TSbjExplr::FontChg1Click);
    ShowViewLine =
        action(Show1, "ShowViewLine", "データ表に罫線を表示(&L)", &TSbjExplr::ShowViewLineClick);
    separator(Show1, "N7");
    Update1 = action(Show1, "Update1", "最新の情報に更新(&R)", &TSbjExplr::Update1Click);
    // The month and year items are not in an exclusive action group; ShowMonthorYearClick keeps
    // exactly one of them checked.
    for (QAction* a : {ShowMonthly1, ShowYear1, ShowHint1, ShowViewLine})
        a->setCheckable(true);
    ShowYear1->setChecked(true);
    ShowViewLine->setChecked(true);

    Books1 = menu(nullptr, "Books1", "帳簿(&B)");
    Journal1 = action(Books1, "Journal1", "仕訳帳(&J)", &TSbjExplr::Journal1Click);
    GeneralLedger1 =
        action(Books1, "GeneralLedger1", "総勘定元帳(&L)", &TSbjExplr::GeneralLedger1Click);
    Trial1 = action(Books1, "Trial1", "試算表(&T)", &TSbjExplr::Trial1Click);
    separator(Books1, "N11");
    SlipSearch1 = action(Books1, "SlipSearch1", "伝票の検索(&F)...", &TSbjExplr::SlipSearch1Click);
    SlipSearch1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    PartnerBalance1 = action(Books1, "PartnerBalance1", "取引先別の残高(&P)...",
                             &TSbjExplr::PartnerBalance1Click);
    SlipHistory1 = action(Books1, "SlipHistory1", "伝票の訂正・削除履歴(&H)...",
                          &TSbjExplr::SlipHistory1Click);

    Help1 = menu(nullptr, "Help1", "ヘルプ(&H)");
    Guide1 = action(Help1, "Guide1", "使い方", &TSbjExplr::Guide1Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // One handler serves both sides: SendtoClick posts to the credit side when SendToR is the
    // sender and to the debit side otherwise.
    SendToL = action(PopupMenu1, "SendToL", "伝票の借方へ送る", &TSbjExplr::SendtoClick);
    SendToR = action(PopupMenu1, "SendToR", "伝票の貸方へ送る", &TSbjExplr::SendtoClick);
    MakeChild = action(PopupMenu1, "MakeChild", "子科目の作成", &TSbjExplr::MakeChildClick);
    Delete1 = action(PopupMenu1, "Delete1", "削除", &TSbjExplr::Delete1Click);
    GoTo1Menu = menu(PopupMenu1, "GoTo1Menu", "移動");
    GoTo1 = GoTo1Menu->menuAction();
    // Replaces the name GoTo1MenuAction that the menu lambda has just given this action.
    GoTo1->setObjectName("GoTo1");
    GotoTop = action(GoTo1Menu, "GotoTop", "一番上へ", &TSbjExplr::GotoTopClick);
    GoUp = action(GoTo1Menu, "GoUp", "ひとつ上へ", &TSbjExplr::GoUpClick);
    GoDown = action(GoTo1Menu, "GoDown", "ひとつ下へ", &TSbjExplr::GoDownClick);
    GotoBottom = action(GoTo1Menu, "GotoBottom", "一番下へ", &TSbjExplr::GotoBottomClick);
    Rename1 = action(PopupMenu1, "Rename1", "名前の変更", &TSbjExplr::Rename1Click);
    SetSbjCode = action(PopupMenu1, "SetSbjCode", "科目コードを設定", &TSbjExplr::SetSbjCodeClick);
    MakeCarry = action(PopupMenu1, "MakeCarry", "期首残高の記入", &TSbjExplr::MakeCarryClick);
    MkInvnt = action(PopupMenu1, "MkInvnt", "棚卸高の編集", &TSbjExplr::MkInvntClick);
    RegDeprec =
        action(PopupMenu1, "RegDeprec", "減価償却資産の登録...", &TSbjExplr::RegDeprecClick);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName("PopupMenu2");
    Edit1 = action(PopupMenu2, "Edit1", "データの編集", &TSbjExplr::Edit1Click);
    DeleteNote = action(PopupMenu2, "DeleteNote", "データの削除", &TSbjExplr::DeleteNoteClick);
    // Shares its handler with RegDeprec but not its state: this one is enabled or disabled when
    // PopupMenu2 opens, RegDeprec each time FillLedger runs.
    RegDeprec2 =
        action(PopupMenu2, "RegDeprec2", "減価償却資産の登録...", &TSbjExplr::RegDeprecClick);
}

void TSbjExplr::BuildPanes() {
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);

    Panel3 = new QFrame;
    Panel3->setObjectName("Panel3");
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* left = new QVBoxLayout(Panel3);
    left->setContentsMargins(1, 1, 1, 1);
    left->setSpacing(0);
    auto* heading = new QLabel(Qs("勘定科目"));
    heading->setObjectName("Panel2");
    heading->setAlignment(Qt::AlignCenter);
    heading->setFrameStyle(QFrame::Panel | QFrame::Raised);
    heading->setMinimumHeight(22);
    Panel2 = heading;
    left->addWidget(Panel2);

    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setIndentation(19);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in viewport coordinates, so it is the viewport, not the tree,
    // that maps it to the screen.
    connect(TreeView1, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(p)); });
    // Also fires when code changes the current item or clears the tree; treeRebuilding_ is what
    // lets TreeView1Change ignore those cases.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this] { Guarded([&] { TreeView1Change(); }); });
    left->addWidget(TreeView1, 1);
    // Only remembers the text. ApplyHints puts it on the widget or takes it off, so a hint set
    // directly as a tool tip would escape the menu switch.
    hints_.emplace_back(TreeView1, Qs("右クリックでメニュー"));

    Panel1 = new QFrame;
    Panel1->setObjectName("Panel1");
    auto* right = new QVBoxLayout(Panel1);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    BtnPanel = new QFrame;
    BtnPanel->setObjectName("BtnPanel");
    BtnPanel->setFixedHeight(27);
    auto* bar = new QHBoxLayout(BtnPanel);
    bar->setContentsMargins(4, 1, 4, 1);
    MonthLabel = new QLabel;
    MonthLabel->setObjectName("MonthLabel");
    MonthLabel->setMinimumWidth(120);
    bar->addWidget(MonthLabel);
    BitBtn1 = new QPushButton(Qs("前月"));
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    BitBtn2 = new QPushButton(Qs("翌月"));
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    bar->addWidget(BitBtn1);
    bar->addWidget(BitBtn2);
    bar->addStretch(1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded([&] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Guarded([&] { BitBtn2Click(); }); });
    right->addWidget(BtnPanel);

    ListView1 = new QTableView;
    ListView1->setObjectName("ListView1");
    ListView1->setModel(ledgerModel_);
    ListView1->setShowGrid(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setWordWrap(false);
    ListView1->setTabKeyNavigation(false); // Tab goes on to the next control
    // What the drag carries comes from the model's mimeData, through the function that
    // BindCommands installs.
    ListView1->setDragEnabled(true);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->verticalHeader()->hide();
    // Fixed row heights keep a reset of many rows from measuring every row.
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* header = ListView1->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // Works only after setModel, since the header has no sections to resize until the model
    // supplies the columns.
    for (int c = 0; c < 6; ++c)
        header->resizeSection(c, LedgerListModel::ColumnWidth(c));
    connect(ListView1, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(ListView1->viewport()->mapToGlobal(p)); });
    right->addWidget(ListView1, 1);
    hints_.emplace_back(ListView1, Qs("ダブルクリック又は右クリックして編集"));

    Splitter1->addWidget(Panel3);
    Splitter1->addWidget(Panel1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The tree gets 208 pixels, the handle 3 and the list the rest: 980 - 208 - 3 = 769 at the
    // width set in the constructor. Later resizing goes to the list, the only pane with a stretch
    // factor.
    Splitter1->setSizes({208, width() - 208 - 3});
    setCentralWidget(Splitter1);
}

void TSbjExplr::BuildStatusBar() {
    StatusBar1 = statusBar();
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    const int widths[5] = {100, 215, 140, 140, 120};
    // Placeholders until FillLedger first writes the five texts of a ledger view; order and number
    // must match view.status.
    const char* texts[5] = {"1998年度", "科目：", "科目ｺｰﾄﾞ：", "ﾃﾞｰﾀ数:", "現残高："};
    for (int i = 0; i < 5; ++i) {
        auto* panel = new TStatusPanel(Qs(texts[i]), widths[i]);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        if (i == 0)
            panel->setAlignment(Qt::AlignCenter);
        StatusBar1->addWidget(panel);
        StatusPanels[i] = panel;
    }
    hints_.emplace_back(
        StatusBar1, Qs("総勘定元帳の残高が０でないときは元入金の期首残高を削除して作り直します"));
}

// Returns the full text, even where the panel shows it shortened, and an empty string for an index
// outside 0 to 4.
QString TSbjExplr::StatusText(int panel) const {
    return panel >= 0 && panel < 5 ? StatusPanels[panel]->text() : QString();
}

// The check mark is the only record of the mode, so restoring the menu item's state restores the
// mode as well.
bool TSbjExplr::Monthly() const {
    return ShowMonthly1->isChecked();
}

// Keeps the free notification in step with the pointer: the old subject is unregistered, the new
// one registered. Setting shownSubject_ to a subject without this would leave it dangling once
// that subject is destroyed.
void TSbjExplr::SetShownSubject(TAcntSubject* s) {
    if (s == shownSubject_)
        return;
    if (shownSubject_)
        watch_->RemoveFreeNotification(shownSubject_);
    shownSubject_ = s;
    if (s)
        watch_->FreeNotification(s);
}

QTreeWidgetItem* TSbjExplr::ItemOf(const TAcntSubject* s) const {
    return SubjectNode(TreeView1, s);
}

void TSbjExplr::ReloadData() {
    RebuildTree();
}

// Between Discarding and Replaced the old book may be half gone. bookDiscarded_ makes RebuildTree
// and FillLedger return at once for that time, even if the window is activated.
void TSbjExplr::BookChanged(BookChange what) {
    switch (what) {
    case BookChange::Discarding:
        bookDiscarded_ = true;
        EmptyViews();
        break;
    case BookChange::Replaced:
        // Must be cleared before the reload, or RebuildTree would return without doing anything.
        bookDiscarded_ = false;
        ReloadData();
        break;
    case BookChange::Subjects:
        RebuildTree();
        break;
    case BookChange::Contents:
        // Amounts or entries changed but not the set of subjects, so the tree and its selection
        // can stay.
        FillLedger();
        break;
    case BookChange::Lists:
        break;
    }
}

void TSbjExplr::EmptyViews() {
    // clear() changes the current item; the flag keeps TreeView1Change from acting on nodes that
    // are being removed.
    treeRebuilding_ = true;
    TreeView1->clear();
    treeRebuilding_ = false;
    SetShownSubject(nullptr);
    ledgerModel_->Clear();
    listed_ = {};
}

// Fills the tree afresh and tries to keep the selection: the node of the shown subject if it is
// still there, else the root. The list is refilled in either case, so callers need not call
// FillLedger themselves.
void TSbjExplr::RebuildTree() {
    if (bookDiscarded_)
        return;
    treeRebuilding_ = true;
    TreeView1->setUpdatesEnabled(false);
    // Without a book the root is null and there may be no node to select; the last branch then
    // lets FillLedger empty the list.
    TAcntLedger* root = CurrentBook ? Ledger(CurrentBook) : nullptr;
    const SubjectTreeNodes nodes =
        FillSubjectTree(TreeView1, root, pictures_[lpSubject], shownSubject_);
    QTreeWidgetItem* rootNode = nodes.root;
    QTreeWidgetItem* found = nodes.found;
    // Has to be off again before setCurrentItem below, because that call relies on TreeView1Change
    // to fill the list.
    treeRebuilding_ = false;
    QTreeWidgetItem* select = found ? found : rootNode;
    SetShownSubject(SubjectOf(select));
    TreeView1->expandAll();
    TreeView1->setUpdatesEnabled(true);
    if (select)
        TreeView1->setCurrentItem(select); // runs TreeView1Change, which fills the list
    else
        FillLedger();
}

// Having no current item, as when the tree is emptied, leaves the shown subject as it is; whoever
// empties the tree deals with it.
void TSbjExplr::TreeView1Change() {
    if (treeRebuilding_)
        return;
    QTreeWidgetItem* current = TreeView1->currentItem();
    if (!current)
        return;
    SetShownSubject(SubjectOf(current));
    FillLedger();
}

// The state of MakeCarry counts beyond the menu: Edit1Click reads it to decide whether the opening
// row of the list may be edited.
void TSbjExplr::ApplyTreeCommands(const TreeCommandStates& s) {
    SendToL->setEnabled(s.sendToL);
    SendToR->setEnabled(s.sendToR);
    MakeChild->setEnabled(s.makeChild);
    Delete1->setEnabled(s.delete1);
    GoTo1->setEnabled(s.goTo1);
    Rename1->setEnabled(s.rename1);
    MakeCarry->setEnabled(s.makeCarry);
    SetSbjCode->setEnabled(s.setSbjCode);
    MkInvnt->setEnabled(s.mkInvnt);
    RegDeprec->setEnabled(s.regDeprec);
}

// Rebuilds the list, status bar and menu states from the book and keeps no figures between calls,
// so it can be run whenever something may have changed.
void TSbjExplr::FillLedger() {
    if (bookDiscarded_)
        return;
    // Comes before the test for a missing subject so that the tree's commands are updated in that
    // case too.
    ApplyTreeCommands(TreeCommandsFor(CurrentBook, shownSubject_));
    if (!shownSubject_) {
        // Rows of a subject that is gone must not stay selectable.
        ledgerModel_->Clear();
        listed_ = {};
        return;
    }
    const bool monthly = Monthly();
    LedgerView view = BuildLedgerView(CurrentBook, shownSubject_, monthly, showMonth_);
    // Holds painting back until rows and scroll position agree, which avoids a flicker between the
    // two.
    ListView1->setUpdatesEnabled(false);
    ledgerModel_->SetRows(std::move(view.rows));
    // Identifies the ledger on screen. The month counts only in the monthly view: going from month
    // 5 to 6 there makes a different ledger and scrolls to the top, while a refill after an edit
    // compares equal and leaves the user's place alone. In the year view the month is stored as 0.
    const ListedLedger now{shownSubject_, monthly, monthly ? showMonth_ : 0};
    if (now != listed_)
        ListView1->scrollToTop();
    listed_ = now;
    ListView1->setUpdatesEnabled(true);
    for (int i = 0; i < 5; ++i)
        StatusPanels[i]->setText(FromSjis(view.status[size_t(i)]));
    // In the year view the label's bar is hidden, so its text is left as it was.
    if (monthly)
        MonthLabel->setText(FromSjis(view.monthLabel));
}

void TSbjExplr::BitBtn1Click() {
    showMonth_ = PrevMonth(showMonth_);
    FillLedger();
}

void TSbjExplr::BitBtn2Click() {
    showMonth_ = NextMonth(showMonth_);
    FillLedger();
}

// Sets both marks itself because a click toggles a checkable action: clicking the view already
// chosen would otherwise leave neither item checked.
void TSbjExplr::ShowMonthorYearClick() {
    QObject* from = sender();
    if (from == ShowYear1) {
        ShowYear1->setChecked(true);
        ShowMonthly1->setChecked(false);
    } else if (from == ShowMonthly1) {
        ShowMonthly1->setChecked(true);
        ShowYear1->setChecked(false);
    }
    // LoadState corrects the month only when the monthly view is on, so a stored month out of
    // range can survive in the year view until this switch.
    showMonth_ = ClampShowMonth(showMonth_);
    ApplyMonthMode();
    FillLedger();
}

void TSbjExplr::ApplyMonthMode() {
    BtnPanel->setVisible(Monthly());
}

void TSbjExplr::ApplyHints() {
    const bool on = ShowHint1->isChecked();
    // An empty tool tip turns the hint off; the text stays in hints_ for the next time it is
    // switched on.
    for (auto& [widget, hint] : hints_)
        widget->setToolTip(on ? hint : QString());
}

void TSbjExplr::ShowHint1Click() {
    ApplyHints();
}

void TSbjExplr::FontChg1Click() {
    if (std::optional<QFont> f = AppDialogs().ChooseFont(font()))
        setFont(*f);
}

void TSbjExplr::ShowViewLineClick() {
    ListView1->setShowGrid(ShowViewLine->isChecked());
    InvalidateTree(this);
}

void TSbjExplr::Guide1Click() {
    ShowGuide(this);
}

void TSbjExplr::Journal1Click() {
    OpenBooks(this, BooksKind::Journal);
}

void TSbjExplr::GeneralLedger1Click() {
    OpenBooks(this, BooksKind::Ledger);
}

void TSbjExplr::Trial1Click() {
    OpenBooks(this, BooksKind::Trial);
}

void TSbjExplr::SlipHistory1Click() {
    OpenSlipHistory(this);
}

void TSbjExplr::SlipSearch1Click() {
    OpenSlipSearch(this);
}

void TSbjExplr::PartnerBalance1Click() {
    if (!CurrentBook)
        return;
    TPartnerBalanceDlg dialog(CurrentBook, this);
    dialog.exec();
}

void TSbjExplr::Update1Click() {
    RebuildTree();
}

void TSbjExplr::PrintSetup1Click() {
    // The page set-up of Qt works on a system printer only.
    if (!AppPrinting().HasPrinter()) {
        AppDialogs().Message(Qs("プリンタが見つかりません"));
        return;
    }
    AppPrinting().PrinterSetupDialog(this);
}

QImage TSbjExplr::PrintImage() {
    // The client area: the window below its menu bar.
    const int top = menuBar()->height();
    // The rectangle starts below the menu bar and is shorter by its height: with a window 600 high
    // and a bar of 22 it runs from 22 for 578 pixels. The month bar, when visible, and the status
    // bar are part of the picture.
    return grab(QRect(0, top, width(), height() - top)).toImage();
}

// Without a printer the same picture can go to a PDF file instead, if the user accepts the offer.
void TSbjExplr::Print1Click() {
    if (!AppPrinting().HasPrinter()) {
        if (OfferPdfWithoutPrinter())
            SaveImagePdf(PrintImage());
        return;
    }
    if (!AppPrinting().PrintDialog(this))
        return;
    // Passes the screen's dots per inch along with the picture, so its size on paper can be worked
    // out from its size on screen.
    AppPrinting().PrintImage(PrintImage(), QSizeF(logicalDpiX(), logicalDpiY()));
}

namespace {
// The window's image at the top left of the page, at its size on screen (shrunk to the page).
void PaintImagePage(QPainter& p, const QRect& page, const QImage& image, const QSizeF& from,
                    const QSizeF& to) {
    QRectF target = PrintedRect(image.size(), from, to);
    // One factor for both sides keeps the proportions, and the 1.0 prevents enlarging. A target of
    // 1225 by 750 on a page of 980 by 1400 gives min(1, 0.8, 1.87) = 0.8, so it is drawn 980 by
    // 600.
    const double fit =
        std::min({1.0, page.width() / target.width(), page.height() / target.height()});
    p.drawImage(QRectF(0, 0, target.width() * fit, target.height() * fit), image);
}
} // namespace

void TSbjExplr::PrintPreview1Click() {
    const QImage image = PrintImage();
    const QSizeF dpi(logicalDpiX(), logicalDpiY());
    // The picture is taken once, before the preview opens, and each drawing of the page uses it.
    // The lambda borrows image and dpi from this call, so it must not be kept after Preview
    // returns.
    AppPrinting().Preview(this, [&](QPrinter& printer) {
        QPainter p(&printer);
        PaintImagePage(p, printer.pageLayout().paintRectPixels(printer.resolution()), image, dpi,
                       QSizeF(printer.resolution(), printer.resolution()));
    });
}

// Draws the same page as the preview, but into a PDF file the user names. A cancelled dialog
// writes nothing.
void TSbjExplr::SaveImagePdf(const QImage& image) {
    FileDialogOptions o;
    o.fileName =
        SetupModule ? SetupModule->BesideBook(Qs("-元帳.pdf"), Qs("元帳.pdf")) : Qs("元帳.pdf");
    o.defaultExt = ".pdf";
    o.filter = Qs("PDFファイル|*.pdf|すべてのファイル|*.*");
    const std::optional<QString> path = AppDialogs().SaveFile(o);
    if (!path)
        return;
    const QString file = WithDefaultExt(*path, o.defaultExt);
    QPdfWriter pdf(file);
    // The resolution has to equal the 120 used for the page rectangle and the target size below;
    // changing only one of them would draw the picture at the wrong scale.
    pdf.setResolution(120);
    // Created without a device so that the result of begin() can be tested; it fails when the file
    // cannot be opened for writing.
    QPainter p;
    if (!p.begin(&pdf)) {
        AppDialogs().Error(Qs("PDFファイルを作成できません: ") + file);
        return;
    }
    PaintImagePage(p, pdf.pageLayout().paintRectPixels(120), image,
                   QSizeF(logicalDpiX(), logicalDpiY()), QSizeF(120, 120));
    // Finishing the document can still fail after begin() succeeded, so that is reported
    // separately.
    if (!p.end())
        AppDialogs().Error(Qs("PDFファイルを書き込めません: ") + file);
}

void TSbjExplr::ShowSettleClick() {
    FormState* settle = SetupModule ? SetupModule->FindWindow("TSettleForm") : nullptr;
    if (!settle)
        return;
    QWidget* w = settle->Widget();
    // show() alone does not bring a window that is already visible to the front, hence the other
    // two calls.
    w->show();
    w->raise();
    w->activateWindow();
}

void TSbjExplr::SetCaption(const QString& tail) {
    setWindowTitle(Qs(kCaption) + tail);
}

// Runs at each activation, since another window may have changed the book meanwhile. The first
// activation after PrepareFirstShow is skipped because its work is done; an empty tree is built,
// and otherwise refilling the list is enough.
void TSbjExplr::FormActivate() {
    if (preparedForShow_)
        preparedForShow_ = false;
    else if (TreeView1->topLevelItemCount() == 0)
        RebuildTree();
    else
        FillLedger();
    SetCaption(SetupModule ? SetupModule->DumDataFile() : QString());
}

// Fills the window before it appears, then sets the flag so that the activation caused by showing
// it does not do the same work again. FormActivate must run first, as it would clear the flag.
void TSbjExplr::PrepareFirstShow() {
    FormActivate();
    preparedForShow_ = true;
    // Only while nothing else had the focus: another window may have changed the book.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        // Focus on another window withdraws the shortcut, and the next activation refreshes as
        // usual.
        if (w && w != windowHandle())
            preparedForShow_ = false;
    });
}

void TSbjExplr::changeEvent(QEvent* e) {
    TForm::changeEvent(e);
    // The event comes when the window loses activation as well; the second test lets only gaining
    // it through.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Guarded([&] { FormActivate(); });
}

void TSbjExplr::DrawCellText(const QString& text, QPainter& surface, const QRect& cell,
                             int alignment) {
    // The background is whatever brush the painter holds, so the caller sets the brush before the
    // call.
    surface.fillRect(cell, surface.brush());
    // Measures a fixed letter rather than the text, so that all cells of one height and font place
    // their line at the same level.
    const int h = QFontMetrics(surface.font()).boundingRect(QStringLiteral("W")).height();
    const int cellBottom = cell.top() + cell.height(); // exclusive, as the original rectangles
    // Centres the line: for a cell from 40 to 60 and a height of 12 it starts at (40 + 60 - 12) /
    // 2 = 44, leaving 4 pixels above and below.
    const int top = (cell.top() + cellBottom - h) / 2;
    const QRect r(cell.left() + 2, top, cell.width() - 4, h);
    // 1 is right, 2 is centred, and anything else falls back to left.
    const Qt::Alignment horizontal =
        alignment == 1 ? Qt::AlignRight : (alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    surface.save();
    // Narrows the clip the painter already has instead of replacing it; restore() below gives the
    // caller's clip back.
    surface.setClipRect(r, Qt::IntersectClip);
    surface.drawText(r, int(horizontal | Qt::AlignTop | Qt::TextExpandTabs | Qt::TextSingleLine),
                     text);
    surface.restore();
}

void TSbjExplr::InvalidateTree(QWidget* control) {
    RepaintDescendants(control);
}

// ---------------------------------------------------------------------------------------------
// Window state

void TSbjExplr::SaveState(ObjectRecord& record) const {
    TForm::SaveState(record);
    // The month is not held by a control, so it needs a property of its own; LoadState reads it
    // under the same name.
    record.props.emplace_back("ShowMonth", Value::Integer(showMonth_));
}

// A record without the month, or with one that is not an integer, leaves the current month
// unchanged.
void TSbjExplr::LoadState(const ObjectRecord& record) {
    TForm::LoadState(record);
    if (const Value* v = FindProp(record, "ShowMonth"))
        if (std::optional<int32_t> m = ValueAsInteger(*v))
            showMonth_ = *m;
    // A month outside 1 to 12 cannot be shown; the mode switch keeps it in range, a file may not.
    if (Monthly())
        showMonth_ = ClampShowMonth(showMonth_);
    // The restored check marks take effect here: grid, month bar and hints are set from them after
    // the base class has read the record.
    ListView1->setShowGrid(ShowViewLine->isChecked());
    ApplyMonthMode();
    ApplyHints();
}

// Empties the tree while the subjects its nodes point to still exist; the flag keeps this from
// selecting or listing anything.
void TSbjExplr::PrepareOrderlyEnd() {
    treeRebuilding_ = true;
    TreeView1->clear();
    treeRebuilding_ = false;
}

// ---------------------------------------------------------------------------------------------
// Book, file and year commands

void TSbjExplr::New1Click() {
    if (SetupModule->AskNewBook())
        SetCaption(Qs("新規作成"));
}

void TSbjExplr::Open1Click() {
    std::optional<QString> name = AppDialogs().OpenFile(BookFileDialog(SetupModule->DumDataFile()));
    if (!name)
        return;
    SetupModule->OpenBook(*name);
    // Read back from SetupModule instead of using the chosen name, so the caption shows the file
    // it holds after the call.
    SetCaption(SetupModule->DumDataFile());
}

void TSbjExplr::Import1Click() {
    if (!CurrentBook)
        return;
    FileDialogOptions o;
    o.title = Qs("明細の取り込み");
    o.filter = Qs("CSVファイル|*.csv;*.txt;*.tsv|すべてのファイル|*.*");
    const std::optional<QString> file = AppDialogs().OpenFile(o);
    if (!file)
        return;
    TImportDlg dialog(CurrentBook, *file, this);
    dialog.exec();
}

void TSbjExplr::ImportUndo1Click() {
    if (CurrentBook)
        UndoLastImportAsked(CurrentBook);
}

// Builds the book for the following year in memory, writes it to a file of its own and then offers
// to open it. The current book stays open until the user has agreed to that and to what happens to
// unsaved changes.
void TSbjExplr::N10Click() {
    if (!CurrentBook)
        return;
    // Refused before anything is asked: the reason is this year's figures.
    std::vector<std::string> leftOff;
    // Also collects the assets not taken over, which the closing message names.
    const std::string bytes = CarryForwardStream(CurrentBook, &leftOff);
    const int32_t next = CurrentBook->Year() + 1;
    FileDialogOptions o = BookFileDialog(QString::fromStdString(
        NextYearFileName(SetupModule->DumDataFile().toStdString(), CurrentBook->Year())));
    o.title = Qs("次年度への繰越作業");
    std::optional<QString> name = AppDialogs().SaveFile(o);
    if (!name)
        return;
    const QFileInfo target(*name);
    const QString path = target.absoluteFilePath();
    // QFileInfo compares the files meant, not the spelling of their paths, so another way of
    // writing the open book's path is caught as well. A book not bound to a file has none to
    // overwrite.
    if (SetupModule->BookBinding() != BookFile::Access::Unbound &&
        target == QFileInfo(SetupModule->DumDataFile())) {
        AppDialogs().Error(*name + Qs(" は開いている帳簿です．別の名前を指定して下さい"));
        return;
    }
    if (target.exists() && !AppDialogs().OkCancel(*name + Qs(" は既に存在します．上書きしますか？"),
                                                  DialogResult::Cancel))
        return;
    const BookFile::SaveReport report = BookFile::SaveTo(path.toStdString(), bytes);
    // Both are only warnings: the work goes on, and the user hears which of backup and checksum
    // failed.
    for (const std::string* warning : {&report.backupFailure, &report.checksumFailure})
        if (!warning->empty())
            AppDialogs().Warning(FromSjis(*warning));
    QString done = path + Qs(" に") + QString::number(next) + Qs("年の帳簿を作りました．");
    // next - 1 is the year being closed: from a 2023 book the message announces a 2024 book and
    // says the asset was expensed in 2023.
    for (const std::string& asset : leftOff)
        done += FromSjis(asset) + Qs("は") + QString::number(next - 1) +
                Qs("年に全額を経費にしたので減価償却資産リストに載せていません．");
    if (!AppDialogs().YesNo(done + Qs("開きますか？")))
        return;
    // Opening it replaces this book: asked only when that would lose changes not yet saved.
    if (!SetupModule->BookSavedAsIs()) {
        const DialogResult save = AppDialogs().YesNoCancel(Qs("データを保存しますか？"));
        // Cancelling here, or a save that does not succeed, only gives up the opening; the new
        // book's file is already written.
        if (save == DialogResult::Cancel)
            return;
        if (save == DialogResult::Yes && !SetupModule->SaveBook())
            return;
    }
    SetupModule->OpenBook(path);
    SetCaption(SetupModule->DumDataFile());
}

void TSbjExplr::Save1Click() {
    // An open backup is saved under another name, which the caption then shows.
    if (SetupModule->SaveBook())
        SetCaption(SetupModule->DumDataFile());
}

void TSbjExplr::Rename2Click() {
    std::optional<QString> name = AppDialogs().SaveFile(BookFileDialog(SetupModule->DumDataFile()));
    if (!name)
        return;
    // Made absolute before binding, so the book's file does not depend on the current directory
    // later on.
    const QString expanded = QFileInfo(*name).absoluteFilePath();
    if (QFileInfo::exists(expanded) &&
        !AppDialogs().OkCancel(*name + Qs(" は既に存在します．上書きしますか？"),
                               DialogResult::Cancel))
        return;
    // Must come before SaveBook, which takes no path and so has to know the new file by then.
    SetupModule->BindBookFile(expanded);
    SetupModule->SaveBook();
    SetCaption(SetupModule->DumDataFile());
}

void TSbjExplr::OrderlyEnd() {
    // Set first: quit() closes every window through its close event, which must not ask the
    // close question of a window that is ending anyway.
    ending_ = true;
    try {
        // If this throws, the window lives on: ending_ is reset so that a later close asks its
        // question again, and the exception goes on to the caller.
        SetupModule->OrderlyEnd();
    } catch (...) {
        ending_ = false;
        throw;
    }
    // Arrives in closeEvent with ending_ set and is therefore accepted without a question.
    close();
}

// A save that reports false, without throwing, keeps the window open just as an exception does.
void TSbjExplr::Close1Click() {
    if (!SetupModule->SaveBook())
        return;
    OrderlyEnd();
}

// Goes straight to OrderlyEnd, so the question in FormCloseQuery is not asked on this path.
void TSbjExplr::Exit1Click() {
    OrderlyEnd();
}

// Returns whether the window may close. Cancel keeps it open; No skips the save; Yes saves first.
// In the last two cases SetupModule then ends the session, and a failure there keeps the window
// open too.
bool TSbjExplr::FormCloseQuery() {
    const DialogResult r = AppDialogs().YesNoCancel(Qs("データを保存しますか？"));
    if (r == DialogResult::Cancel)
        return false;
    // The window closes even when the save dialog is cancelled; a failed save, or a file the user
    // would not have replaced, keeps it open.
    if (r == DialogResult::Yes &&
        (!Guarded([&] { SetupModule->SaveBook(); }) || SetupModule->ReplaceDeclined()))
        return false;
    ending_ = true; // the close events of quit() ask nothing more
    if (!Guarded([&] { SetupModule->OrderlyEnd(); }))
        ending_ = false;
    return ending_;
}

void TSbjExplr::closeEvent(QCloseEvent* e) {
    // ending_ is tested first, so a close that has been decided already never reaches the
    // question.
    if (ending_ || FormCloseQuery()) {
        ending_ = true;
        e->accept();
    } else {
        e->ignore();
    }
}

void TSbjExplr::YearEdit1Click() {
    if (!shownSubject_ || !CurrentBook)
        return;
    TEditForm editor(this);
    editor.setWindowTitle(Qs("会計年度の設定(西暦)"));
    editor.Value = QString::number(CurrentBook->Year());
    editor.CentreOnScreen();
    if (editor.exec() != QDialog::Accepted)
        return;
    // The dialog hands back text in Qt's encoding, while the core reads Shift-JIS, hence the
    // conversion.
    const int32_t year = ReadWholeNumber(ToSjis(editor.Value));
    SetBookYear(CurrentBook, year);
    // Reached only if SetBookYear returned normally, so a refused year is not announced as
    // changed.
    AppDialogs().Message(Qs("データの年度を") + QString::number(year) + Qs("年に変更しました"));
}

void TSbjExplr::N1Click() {
    // Passes no slip, unlike Edit1Click, which names the slip of the selected entry.
    if (SlipEdit)
        SlipEdit->EditSlip(nullptr);
}

} // namespace zf
