/*
 * Builds a statement sheet's widgets from a layout and gives the panels their shared services.
 * BuildSheet creates the grids, boxes, labels and text fields and files them for lookup by name or
 * tag, so it must run before a panel looks up its widgets or attaches the delete popup. Balances
 * come from figures handed in, or else from a set computed on demand and dropped when the next
 * paint of the sheet begins. Font sizes join the saved window state only for panels that opted in.
 */
#include "settlement/StatementPanel.h"

#include "edit/ListPlacement.h"
#include "model/AcntCls.h"
#include "toolkit/Dialogs.h"
#include "toolkit/DragPayload.h"
#include "toolkit/Fonts.h"
#include "toolkit/Text.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

namespace zf {

namespace {
// SaveState writes under this name and LoadState searches for it; sizes already stored are not
// found if it changes.
const char* const kSizesProp = "ColFontSizeQuery1.Strings";
}

Value StringListValue(const QStringList& strings) {
    Value v;
    v.tag = ValueTag::List;
    for (const QString& s : strings)
        v.list.push_back(Value::String(ToSjis(s)));
    return v;
}

// All or nothing: a value that is no list, or one item that is no string, gives nullopt, while an
// empty list gives an empty QStringList.
std::optional<QStringList> StringListOf(const Value& v) {
    if (v.tag != ValueTag::List)
        return std::nullopt;
    QStringList out;
    for (const Value& item : v.list) {
        std::optional<std::string> s = ValueAsString(item);
        if (!s)
            return std::nullopt;
        out << FromSjis(*s);
    }
    return out;
}

TStatementPanelFm::TStatementPanelFm(const QString& objectName, QWidget* parent)
    : TForm(objectName, parent) {
    setFont(PGothic(15));
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    setCentralWidget(Panel1);
}

void TStatementPanelFm::TakeBackPanel() {
    // Does nothing while Panel1 is still this window's central widget, so it can be called whether
    // or not the panel was borrowed.
    if (centralWidget() != Panel1) {
        Panel1->setParent(this);
        setCentralWidget(Panel1);
    }
}

bool TStatementPanelFm::ClearSelectedRows(TStatementGrid* grid) {
    // The grid is null when the delete command runs before any popup has opened.
    if (!grid || grid->Selection().left != 0)
        return false;
    TSubjectRefList* list = grid->List();
    for (int row = grid->Selection().top; row <= grid->Selection().bottom; ++row) {
        // Without a list only the grid's own texts are cleared, and the answer is still true, so
        // the caller refreshes.
        if (list)
            ClearRow(list, row);
        grid->SetCells(0, row, QString());
    }
    return true;
}

void TStatementPanelFm::BuildDeletePopup(const std::vector<TStatementGrid*>& grids, QMenu*& menu,
                                         QAction*& item,
                                         std::function<void(TStatementGrid*)> command) {
    menu = new QMenu(this);
    menu->setObjectName("PopupMenu1");
    item = menu->addAction(Qs("削除"));
    item->setObjectName("Delete1");
    // The grid is read when the item is triggered, not when it is connected. PopupOpening below
    // has stored it by then, since the grid emits that before it opens the menu.
    connect(item, &QAction::triggered, this,
            [this, command] { Guarded([&] { command(popupGrid_); }); });
    for (TStatementGrid* g : grids) {
        g->PopupMenu = menu;
        connect(g, &TStatementGrid::PopupOpening, this,
                [this](TStatementGrid* grid) { popupGrid_ = grid; });
    }
}

void TStatementPanelFm::BuildSheet(const sheet::Layout& layout) {
    auto* box = new QVBoxLayout(Panel1);
    box->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(Panel1);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    box->addWidget(ScrollBox1);
    Sheet = new TSheetWidget(layout, ScrollBox1);
    Sheet->setObjectName("Sheet");
    // Own figures last for one paint of the sheet: the sheet paints before its children, so the
    // old set is gone before the first cell asks for a balance. Handed figures are left alone, as
    // their owner decides when they change.
    Sheet->BeginPaint = [this] {
        if (!handed_ && own_) {
            own_.reset();
            FiguresChanged();
        }
    };
    for (const sheet::GridPlace& g : layout.grids)
        grids_.push_back(new TStatementGrid(g, Sheet));
    for (const sheet::BoxPlace& b : layout.boxes) {
        auto* w = new TPaintBox(b.tag, Sheet);
        w->setObjectName(QString("PaintBox%1").arg(b.tag));
        w->setGeometry(b.rect);
        boxes_[b.tag] = w;
    }
    for (const sheet::TextPlace& t : layout.texts) {
        // A field becomes an editable memo found through FieldNamed, any other text a label found
        // through LabelNamed; looking up a name through the wrong one gives null.
        if (t.field) {
            auto* memo = new QPlainTextEdit(t.text, Sheet);
            memo->setObjectName(t.name);
            memo->setGeometry(t.rect);
            memo->setFrameShape(QFrame::NoFrame);
            memo->setFont(sheet::Font(t.fontPx));
            memo->document()->setDocumentMargin(1);
            fields_[t.name] = memo;
        } else {
            auto* label = new QLabel(t.text, Sheet);
            label->setObjectName(t.name);
            label->setGeometry(t.rect);
            label->setFont(sheet::Font(t.fontPx));
            label->setAlignment(t.align);
            QPalette pal = label->palette();
            pal.setColor(QPalette::WindowText, t.color);
            label->setPalette(pal);
            labels_[t.name] = label;
        }
    }
    // Created after the grids and boxes and raised, because an overlay has to lie above the grid
    // it covers.
    for (const sheet::Item& it : layout.items)
        if (it.overlay)
            (new TSheetOverlay(it, Sheet))->raise();
    ScrollBox1->setWidget(Sheet);
}

// Only the pointer is kept, so the figures must stay alive until others, or null, are handed.
// FiguresChanged runs after the switch and before the repaint, so anything a panel derives again
// comes from the new figures.
void TStatementPanelFm::SetFigures(const BookFigures* figures) {
    handed_ = figures;
    own_.reset();
    FiguresChanged();
    RepaintDescendants(Panel1);
}

const BookFigures& TStatementPanelFm::Figures() {
    if (handed_)
        return *handed_;
    // The first cell that asks pays for the computation and the rest of the paint shares it. The
    // reference returned dies with the next paint or SetFigures, so callers must not keep it.
    if (!own_)
        own_.emplace(CurrentBook);
    return *own_;
}

// Has to be called before LoadState, which otherwise skips the stored sizes.
void TStatementPanelFm::KeepFontSizes(const QStringList& designSizes) {
    ColFontSizeQuery1 = designSizes;
    keepsSizes_ = true;
}

void TStatementPanelFm::SaveState(ObjectRecord& record) const {
    TForm::SaveState(record);
    if (keepsSizes_)
        record.props.emplace_back(kSizesProp, StringListValue(ColFontSizeQuery1));
}

void TStatementPanelFm::LoadState(const ObjectRecord& record) {
    TForm::LoadState(record);
    if (!keepsSizes_)
        return;
    // A missing or unreadable property leaves the design's sizes in place.
    if (const Value* v = FindProp(record, kSizesProp))
        if (auto sizes = StringListOf(*v))
            ColFontSizeQuery1 = *sizes;
}

TStatementGrid* TStatementPanelFm::GridNamed(const QString& name) const {
    for (TStatementGrid* g : grids_)
        if (g->objectName() == name)
            return g;
    return nullptr;
}

TPaintBox* TStatementPanelFm::BoxTagged(int tag) const {
    auto it = boxes_.find(tag);
    return it == boxes_.end() ? nullptr : it->second;
}

QLabel* TStatementPanelFm::LabelNamed(const QString& name) const {
    auto it = labels_.find(name);
    return it == labels_.end() ? nullptr : it->second;
}

QPlainTextEdit* TStatementPanelFm::FieldNamed(const QString& name) const {
    auto it = fields_.find(name);
    return it == fields_.end() ? nullptr : it->second;
}

// Tells only where the drag started; it can be true while ExplorerSubject gives null, so a drop
// handler has to check the subject as well.
bool TStatementPanelFm::FromExplorer(const QMimeData* source) {
    const std::optional<DragPayload> p = DragPayloadOf(source);
    return p && p->From("SbjExplr", "TreeView1");
}

TAcntSubject* TStatementPanelFm::ExplorerSubject(const QMimeData* source) {
    const std::optional<DragPayload> p = DragPayloadOf(source);
    return p && p->From("SbjExplr", "TreeView1") ? PayloadSubject(*p) : nullptr;
}

} // namespace zf
