// The explorer's commands on subjects and entries: the two popup menus, double click and Delete
// key in the list, in-place naming in the tree, and drag and drop onto the tree. The decisions
// are the core's (edit/SubjectCommands); these handlers read the views, call it and announce
// what changed.
#include "edit/ListPlacement.h"
#include "edit/SubjectCommands.h"
#include "entry/InvEdit.h"
#include "entry/SlpEdtFm.h"
#include "explorer/EditForm.h"
#include "explorer/SbjExpFm.h"
#include "explorer/SbjMake.h"
#include "explorer/SubjectTree.h"
#include "model/AcntCls.h"
#include "model/Deprec.h"
#include "platform/Sjis.h"
#include "settlement/DPRegister.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace zf {

namespace {

const char* const kWindow = "SbjExplr";

// Hands the text of a finished in-place edit to the explorer once the editor has closed, so a
// refusal's message box cannot take the focus from a live editor and commit it a second time.
// The node's text is the explorer's to change: a refused name leaves it as it was.
class SubjectNameDelegate : public QStyledItemDelegate {
public:
    SubjectNameDelegate(TSbjExplr* explorer) : QStyledItemDelegate(explorer), explorer_(explorer) {}

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        const QString text = line->text();
        void* subject = index.data(Qt::UserRole).value<void*>();
        QPointer<TSbjExplr> explorer = explorer_;
        QTimer::singleShot(0, explorer_, [explorer, subject, text] {
            if (!explorer)
                return;
            QTreeWidgetItem* node =
                SubjectNode(explorer->TreeView1, static_cast<TAcntSubject*>(subject));
            if (node)
                Guarded([&] { explorer->TreeView1Edited(node, text); });
        });
    }

    // Whatever ended the edit (Enter, Escape, focus): a new child left without a name goes.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        void* subject = index.data(Qt::UserRole).value<void*>();
        QStyledItemDelegate::destroyEditor(editor, index);
        QPointer<TSbjExplr> explorer = explorer_;
        QTimer::singleShot(0, explorer_, [explorer, subject] {
            if (explorer)
                Guarded([&] { explorer->DropUnnamedChild(static_cast<TAcntSubject*>(subject)); });
        });
    }

private:
    TSbjExplr* explorer_;
};

} // namespace

// Key, mouse and drag events of the tree and the list.
class TSbjExplr::CommandEvents : public QObject {
public:
    explicit CommandEvents(TSbjExplr* explorer) : QObject(explorer), x_(explorer) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress &&
            (watched == x_->ListView1 || watched == x_->TreeView1)) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Shift+F10 opens the popup as the menu key does, where the current row or node is.
            if (k->key() == Qt::Key_F10 && k->modifiers() == Qt::ShiftModifier) {
                auto* view = static_cast<QAbstractItemView*>(watched);
                QPoint at = view->visualRect(view->currentIndex()).center();
                if (!view->currentIndex().isValid())
                    at = QPoint(0, 0);
                QMenu* popup = watched == x_->TreeView1 ? x_->PopupMenu1 : x_->PopupMenu2;
                popup->popup(view->viewport()->mapToGlobal(at));
                return true;
            }
            if (watched == x_->ListView1 && k->key() == Qt::Key_Delete) {
                Guarded([&] { x_->ListView1KeyDown(k->key()); });
                return true;
            }
            return false;
        }
        if (watched != x_->TreeView1->viewport())
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            pressed_ = m->button() == Qt::LeftButton &&
                       x_->TreeView1->itemAt(m->position().toPoint()) != nullptr;
            pressPos_ = m->position().toPoint();
            return false;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (!pressed_ || !(m->buttons() & Qt::LeftButton))
                return false;
            // Moves of a press on a node never select another node: the drag takes the
            // pressed one.
            if ((m->position().toPoint() - pressPos_).manhattanLength() <
                QApplication::startDragDistance())
                return true;
            pressed_ = false;
            auto* drag = new QDrag(x_->TreeView1);
            drag->setMimeData(NewDragMime(x_->ViewsStartDrag(x_->TreeView1)));
            drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
            return true;
        }
        case QEvent::MouseButtonRelease:
            pressed_ = false;
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            std::optional<DragPayload> p = DragPayloadOf(d->mimeData());
            if (p && x_->TreeView1DragOver(*p) &&
                (e->type() == QEvent::DragEnter || x_->TreeView1->itemAt(d->position().toPoint())))
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            std::optional<DragPayload> p = DragPayloadOf(d->mimeData());
            TAcntSubject* target = SubjectOf(x_->TreeView1->itemAt(d->position().toPoint()));
            if (!p || !target || !x_->TreeView1DragOver(*p)) {
                d->ignore();
                return true;
            }
            d->setDropAction(Qt::CopyAction); // the list must not remove the dragged rows
            d->accept();
            // After the drag's own loop has ended: the drop may show a message box.
            QPointer<TSbjExplr> x = x_;
            QTimer::singleShot(0, x_, [x, payload = *p, target] {
                if (!x)
                    return;
                if (QTreeWidgetItem* node = SubjectNode(x->TreeView1, target))
                    Guarded([&] { x->TreeView1DragDrop(payload, node); });
            });
            return true;
        }
        default:
            return false;
        }
    }

private:
    TSbjExplr* x_;
    bool pressed_ = false;
    QPoint pressPos_;
};

void TSbjExplr::UnbindCommands() {
    delete commandEvents_; // a deleted filter is no longer called
    commandEvents_ = nullptr;
}

void TSbjExplr::BindCommands() {
    commandEvents_ = new CommandEvents(this);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setItemDelegate(new SubjectNameDelegate(this));
    TreeView1->setAcceptDrops(true);
    TreeView1->viewport()->setAcceptDrops(true); // drag events go to widgets that accept drops
    TreeView1->viewport()->installEventFilter(commandEvents_);
    TreeView1->installEventFilter(commandEvents_);
    ListView1->installEventFilter(commandEvents_);
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] { Guarded([&] { PopupMenu2Popup(); }); });
    connect(ListView1, &QTableView::doubleClicked, this,
            [this] { Guarded([&] { ListView1DblClick(); }); });
    ledgerModel_->SetDragMime([this] { return NewDragMime(ViewsStartDrag(ListView1)); });
}

std::vector<const LedgerRow*> TSbjExplr::SelectedRows() const {
    std::vector<int> indexes;
    for (const QModelIndex& i : ListView1->selectionModel()->selectedRows())
        indexes.push_back(i.row());
    std::sort(indexes.begin(), indexes.end());
    std::vector<const LedgerRow*> rows;
    for (int i : indexes)
        if (const LedgerRow* r = ledgerModel_->Row(i))
            rows.push_back(r);
    return rows;
}

// ---------------------------------------------------------------------------------------------
// The tree's popup

void TSbjExplr::SendtoClick() {
    if (!shownSubject_ || !SlipEdit)
        return;
    SlipEdit->SendSubjectToSlip(shownSubject_, sender() == SendToR ? dcCreditor : dcDebtor);
}

void TSbjExplr::MakeChildClick() {
    QTreeWidgetItem* parent = TreeView1->currentItem();
    TAcntSubject* s = SubjectOf(parent);
    if (!s || !SubjectMakeDlg)
        return;
    TAcntSubject* child = SubjectMakeDlg->CreateChildSubject(s);
    if (!child)
        return;
    PlaceNewSubject(CurrentBook, child); // its amount must reach the profit and loss statement
    unnamedChild_ = child;
    QTreeWidgetItem* node = NewSubjectNode(QString(), child, pictures_[lpSubject]);
    parent->addChild(node);
    parent->setExpanded(true);
    AnnounceBookChange(BookChange::Contents); // the node is in already
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    // An editor outside the viewport is hidden, and the keys typed go to the tree instead.
    TreeView1->scrollToItem(node);
    TreeView1->setFocus();
    TreeView1->editItem(node, 0);
}

void TSbjExplr::Rename1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    TreeView1->editItem(node, 0);
}

void TSbjExplr::TreeView1Edited(QTreeWidgetItem* node, const QString& text) {
    TAcntSubject* s = SubjectOf(node);
    if (!s)
        return;
    const std::string name = ToSjisForBook(text);
    if (name == s->SubjectName())
        return; // confirmed unchanged: no change (the name would count as used by itself)
    if (name.empty()) {
        if (s == unnamedChild_)
            return; // goes with the end of the edit
        throw Exception(sj("科目名を入力して下さい"));
    }
    RenameSubject(s, name); // a refused name: its message, the node keeps its text
    node->setText(0, text);
}

void TSbjExplr::DropUnnamedChild(TAcntSubject* s) {
    if (!s || s != unnamedChild_)
        return;
    unnamedChild_ = nullptr;
    // Only the subject just created, still in the tree, still empty: it has nothing to lose.
    QTreeWidgetItem* node = SubjectNode(TreeView1, s);
    if (!node || !s->SubjectName().empty() || s->ComponentCount() > 0)
        return;
    delete node;
    s->Delete();
    AnnounceBookChange(BookChange::Contents);
}

void TSbjExplr::Delete1Click() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    TAcntSubject* s = SubjectOf(node);
    if (!s)
        return;
    if (!AppDialogs().OkCancel(Qs("科目:") + node->text(0) +
                                   Qs("と，関係する取引データを削除します"),
                               DialogResult::Cancel))
        return;
    delete node; // the tree selects another node, which the rebuild keeps
    DeleteSubject(s);
}

void TSbjExplr::MoveShown(int how) {
    if (!shownSubject_)
        return;
    MoveAmongSiblings(shownSubject_, SiblingMove(how));
}

void TSbjExplr::GotoTopClick() {
    MoveShown(int(SiblingMove::Top));
}

void TSbjExplr::GoUpClick() {
    MoveShown(int(SiblingMove::Up));
}

void TSbjExplr::GoDownClick() {
    MoveShown(int(SiblingMove::Down));
}

void TSbjExplr::GotoBottomClick() {
    MoveShown(int(SiblingMove::Bottom));
}

void TSbjExplr::SetSbjCodeClick() {
    if (!shownSubject_)
        return;
    TEditForm editor(this);
    editor.setWindowTitle(Qs("科目コード設定"));
    editor.Value = FromSjis(shownSubject_->Code());
    editor.MoveTopLeftTo(QCursor::pos());
    if (editor.exec() != QDialog::Accepted || !shownSubject_)
        return;
    SetSubjectCode(CurrentBook, shownSubject_, ToSjisForBook(editor.Value));
}

void TSbjExplr::MakeCarryClick() {
    if (!shownSubject_)
        return;
    if (auto* capital = As<TAcntPrivateCapital>(shownSubject_)) {
        // It replaces the typed opening balance: Enter keeps it.
        if (!AppDialogs().OkCancel(FromSjis(PrivateCapitalQuestion(CurrentBook, capital)),
                                   DialogResult::Cancel))
            return;
        RecomputePrivateCapital(CurrentBook, capital);
        return;
    }
    TEditForm editor(this);
    editor.setWindowTitle(Qs("期首残高の記入"));
    editor.Value = FromSjis(CarriedValueText(shownSubject_));
    editor.CentreOnScreen();
    if (editor.exec() != QDialog::Accepted || !shownSubject_)
        return;
    SetCarriedValueText(shownSubject_, ToSjis(editor.Value));
}

void TSbjExplr::MkInvntClick() {
    if (InvEditFm)
        InvEditFm->EditInventory(shownSubject_);
}

// ---------------------------------------------------------------------------------------------
// The list's popup, double click and Delete key

void TSbjExplr::PopupMenu2Popup() {
    const std::vector<const LedgerRow*> rows = SelectedRows();
    const ListCommandStates s = ListCommandsFor(shownSubject_, rows.empty() ? nullptr : rows[0]);
    Edit1->setEnabled(s.edit1);
    DeleteNote->setEnabled(s.deleteNote);
    RegDeprec2->setEnabled(TreeCommandsFor(CurrentBook, shownSubject_).regDeprec);
}

void TSbjExplr::RegDeprecClick() {
    if (shownSubject_ && shownSubject_->Is<TDeprecProperty>())
        RegisterDeprecAsset(this, shownSubject_);
}

void TSbjExplr::Edit1Click() {
    const std::vector<const LedgerRow*> rows = SelectedRows();
    if (rows.empty())
        return;
    switch (RowKindOf(shownSubject_, rows[0])) {
    case LedgerRowKind::Entry:
        if (SlipEdit)
            SlipEdit->EditSlip(static_cast<TAllotNote*>(rows[0]->object)->Slip());
        break;
    case LedgerRowKind::Opening:
        if (MakeCarry->isEnabled())
            MakeCarryClick();
        else
            AppDialogs().Message(Qs("このデータは編集できません"));
        break;
    default:
        break;
    }
}

void TSbjExplr::ListView1DblClick() {
    const std::vector<const LedgerRow*> rows = SelectedRows();
    if (rows.empty())
        return;
    switch (RowKindOf(shownSubject_, rows[0])) {
    case LedgerRowKind::Entry:
    case LedgerRowKind::Opening:
        Edit1Click();
        break;
    case LedgerRowKind::Child:
        if (QTreeWidgetItem* node = SubjectNode(TreeView1, rows[0]->object))
            TreeView1->setCurrentItem(node);
        break;
    default:
        break;
    }
}

void TSbjExplr::DeleteNoteClick() {
    const std::vector<const LedgerRow*> rows = SelectedRows();
    if (rows.empty())
        return;
    if (!AppDialogs().OkCancel(Qs("選択した取引データを削除します"), DialogResult::Cancel))
        return;
    std::vector<TAcntSubject*> objects;
    for (const LedgerRow* r : rows)
        objects.push_back(r->object);
    DeleteEntrySlips(objects);
}

void TSbjExplr::ListView1KeyDown(int key) {
    if (key == Qt::Key_Delete)
        DeleteNoteClick();
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

DragPayload TSbjExplr::ViewsStartDrag(const QWidget* view) const {
    if (view != ListView1)
        return SubjectDrag(kWindow, "TreeView1", shownSubject_);
    DragPayload p = SubjectDrag(kWindow, "ListView1", shownSubject_);
    for (const LedgerRow* r : SelectedRows())
        if (RowKindOf(shownSubject_, r) == LedgerRowKind::Entry)
            p.entries.push_back(EntryOf(static_cast<const TAllotNote*>(r->object)));
    return p;
}

bool TSbjExplr::TreeView1DragOver(const DragPayload& payload) const {
    return payload.From(kWindow, "ListView1") || payload.From(kWindow, "TreeView1");
}

void TSbjExplr::TreeView1DragDrop(const DragPayload& payload, QTreeWidgetItem* target) {
    TAcntSubject* t = SubjectOf(target);
    TAcntSubject* source = PayloadSubject(payload);
    if (!t || !source)
        return;
    if (payload.From(kWindow, "ListView1")) {
        // The entries come with the drag; the other rows (child subjects, the opening row of the
        // shown subject) are the list's selection, which still belongs to the dragged ledger.
        std::vector<TAcntSubject*> objects;
        if (source == shownSubject_)
            for (const LedgerRow* r : SelectedRows())
                if (r->object && RowKindOf(shownSubject_, r) != LedgerRowKind::Entry)
                    objects.push_back(r->object);
        for (TAllotNote* note : PayloadEntries(payload))
            objects.push_back(note);
        DropRowsOnSubject(source, t, objects);
    } else if (payload.From(kWindow, "TreeView1")) {
        DropSubjectOnSubject(source, t);
    }
}

} // namespace zf
