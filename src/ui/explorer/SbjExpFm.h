#pragma once
// The ledger explorer: the subject tree, the general ledger of the selected subject by year or
// by month, the status bar, and the book, file and year commands of the main menu.
#include "BookBinding.h"
#include "explorer/LedgerList.h"
#include "report/LedgerRows.h"
#include "toolkit/DragPayload.h"
#include "toolkit/Form.h"

#include <QIcon>
#include <QImage>
#include <QLabel>

#include <memory>

class QAction;
class QFrame;
class QMenu;
class QPainter;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace zf {

class TAcntSubject;

// A status bar panel: its design width at least, as wide as its text where the bar has room;
// squeezed narrower, it shows its text cut with a visible "…" rather than cut silently.
class TStatusPanel : public QLabel {
public:
    TStatusPanel(const QString& text, int designWidth);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as drawn at the current width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int designWidth_;
};

class TSbjExplr : public TForm {
    Q_OBJECT
    Q_PROPERTY(int ShowMonth READ ShowMonth WRITE SetShowMonth)
public:
    explicit TSbjExplr(QWidget* parent = nullptr);
    ~TSbjExplr() override;

    int ShowMonth() const { return showMonth_; }
    void SetShowMonth(int m) { showMonth_ = m; }
    TAcntSubject* ShownSubject() const { return shownSubject_; }
    bool Monthly() const;
    // The text of status bar panel 0 to 4.
    QString StatusText(int panel) const;
    LedgerListModel* LedgerModel() const { return ledgerModel_; }

    // Draws one cell's text: fills the cell with the current brush, centres a line of the
    // font's height vertically, 2 pixels in from left and right; 0 left, 1 right, 2 centre.
    static void DrawCellText(const QString& text, QPainter& surface, const QRect& cell,
                             int alignment);
    // Asks every descendant widget of the control to repaint (RepaintDescendants).
    static void InvalidateTree(QWidget* control);

    void SaveState(ObjectRecord& record) const override;
    void LoadState(const ObjectRecord& record) override;
    void PrepareOrderlyEnd() override;

    // Controls, by their design names.
    QSplitter* Splitter1;
    QFrame* Panel1;
    QFrame* Panel2;
    QFrame* Panel3;
    QTreeWidget* TreeView1;
    QFrame* BtnPanel;
    QLabel* MonthLabel;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QTableView* ListView1;
    QStatusBar* StatusBar1;
    TStatusPanel* StatusPanels[5];

    QMenu* File1;
    QAction* New1;
    QAction* Open1;
    QAction* Save1;
    QAction* Rename2;
    QAction* N10;
    QAction* Import1;
    QAction* ImportUndo1;
    QAction* PrintSetup1;
    QAction* PrintPreview1;
    QAction* Print1;
    QAction* Close1;
    QAction* Exit1;
    QMenu* Edit2;
    QAction* YearEdit1;
    QMenu* Show1;
    QAction* N1;
    QAction* ShowSettle;
    QAction* ShowMonthly1;
    QAction* ShowYear1;
    QAction* ShowHint1;
    QAction* FontChg1;
    QAction* ShowViewLine;
    QAction* Update1;
    QMenu* Books1;
    QAction* Journal1;
    QAction* GeneralLedger1;
    QAction* Trial1;
    QAction* SlipSearch1;
    QAction* PartnerBalance1;
    QAction* SlipHistory1;
    QMenu* Help1;
    QAction* Guide1;

    QMenu* PopupMenu1;
    QAction* SendToL;
    QAction* SendToR;
    QAction* MakeChild;
    QAction* Delete1;
    QMenu* GoTo1Menu;
    QAction* GoTo1;
    QAction* GotoTop;
    QAction* GoUp;
    QAction* GoDown;
    QAction* GotoBottom;
    QAction* Rename1;
    QAction* SetSbjCode;
    QAction* MakeCarry;
    QAction* MkInvnt;
    QAction* RegDeprec;
    QMenu* PopupMenu2;
    QAction* Edit1;
    QAction* DeleteNote;
    QAction* RegDeprec2;

public slots:
    void ReloadData();
    void RebuildTree();
    void FillLedger();
    void FormActivate();
    // What the first activation shows (tree, ledger, caption), made before the window is first
    // shown so that its first paint has them; that activation then refills nothing.
    void PrepareFirstShow();

    void TreeView1Change();
    void BitBtn1Click();
    void BitBtn2Click();
    void ShowMonthorYearClick();
    void ShowHint1Click();
    void FontChg1Click();
    void ShowViewLineClick();
    void Update1Click();
    void Guide1Click();
    void Journal1Click();
    void GeneralLedger1Click();
    void Trial1Click();
    void SlipSearch1Click();
    void PartnerBalance1Click();
    void SlipHistory1Click();

    void New1Click();
    void Open1Click();
    // 次年度への繰越作業: the next year's book written from this one, which stays as it is.
    void N10Click();
    void Import1Click();
    void ImportUndo1Click();
    void Save1Click();
    void Rename2Click();
    void Close1Click();
    void Exit1Click();
    void YearEdit1Click();
    void N1Click();
    void PrintSetup1Click();
    // Where the system has no printer, says so and offers a PDF of what would be printed.
    void Print1Click();
    void PrintPreview1Click();
    void ShowSettleClick();

    // Subject and entry commands.
    void SendtoClick();
    void MakeChildClick();
    void Delete1Click();
    void GotoTopClick();
    void GoUpClick();
    void GoDownClick();
    void GotoBottomClick();
    void Rename1Click();
    void SetSbjCodeClick();
    void MakeCarryClick();
    void MkInvntClick();
    // "減価償却資産の登録..." of the tree's and the list's popup: the shown asset on the schedule,
    // opened in the depreciation entry.
    void RegDeprecClick();
    void PopupMenu2Popup();
    void Edit1Click();
    void DeleteNoteClick();
    void ListView1DblClick();
    void ListView1KeyDown(int key);
    // The end of an in-place edit of a node's text (not called when the edit is cancelled).
    void TreeView1Edited(QTreeWidgetItem* node, const QString& text);
    // After the naming edit of a new child has ended: the child goes when it has no name.
    void DropUnnamedChild(TAcntSubject* s);

public:
    // What a drag from the tree or the list carries.
    DragPayload ViewsStartDrag(const QWidget* view) const;
    bool TreeView1DragOver(const DragPayload& payload) const;
    void TreeView1DragDrop(const DragPayload& payload, QTreeWidgetItem* target);
    // The selected rows of the list in display order.
    std::vector<const LedgerRow*> SelectedRows() const;

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QImage PrintImage();
    void SaveImagePdf(const QImage& image);
    class ShownWatch;
    class CommandEvents;
    void BuildMenus();
    // Popup of the list, double click, Delete key, in-place edits, drags and drops.
    void BindCommands();
    // Removes the tree's and the list's event filter (before they are destroyed).
    void UnbindCommands();
    void MoveShown(int how);
    void BuildPanes();
    void BuildStatusBar();
    void SetShownSubject(TAcntSubject* s);
    // What a change of the book does to the tree and the list.
    void BookChanged(BookChange what);
    // An empty tree and list, pointing into no book.
    void EmptyViews();
    void ApplyTreeCommands(const TreeCommandStates& s);
    void ApplyMonthMode();
    void ApplyHints();
    void SetCaption(const QString& tail);
    // Empties the tree, writes the settings and window states, ends the program.
    void OrderlyEnd();
    // Yes/No/Cancel on closing; true when the window may close.
    bool FormCloseQuery();
    QTreeWidgetItem* ItemOf(const TAcntSubject* s) const;

    int showMonth_ = 0;
    bool treeRebuilding_ = false;
    bool ending_ = false;
    bool preparedForShow_ = false;
    // Between BookChange::Discarding and Replaced: the views are empty and stay so.
    bool bookDiscarded_ = false;
    TAcntSubject* shownSubject_ = nullptr;
    TAcntSubject* unnamedChild_ = nullptr; // created by 子科目の作成, its naming edit still open
    // What the ledger list showed at its last fill (compared, never followed): a newly shown
    // ledger starts at its top, a refresh of the same one keeps its scroll position.
    struct ListedLedger {
        const void* subject = nullptr;
        bool monthly = false;
        int month = 0;
        bool operator==(const ListedLedger&) const = default;
    } listed_;
    ShownWatch* watch_ = nullptr;
    CommandEvents* commandEvents_ = nullptr;
    LedgerListModel* ledgerModel_;
    std::vector<QIcon> pictures_;
    std::vector<std::pair<QWidget*, QString>> hints_;
};

extern TSbjExplr* SbjExplr;

} // namespace zf
