/*
 * Turns a window and its kept controls into an ObjectRecord and applies such a record back.
 * SaveState writes geometry and font, then one child for each name in kept_ that is found, filled
 * by SaveControl; LoadState walks the same layout and hands the children to LoadControl. The
 * property names in the two directions must stay in step. KeepControls has to run before either,
 * since names outside kept_ are neither written nor applied.
 */
#include "toolkit/Form.h"

#include "model/DataCmpo.h"
#include "toolkit/Text.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace zf {

namespace {

Value IntList(const QList<int>& values) {
    Value v;
    v.tag = ValueTag::List;
    for (int x : values)
        v.list.push_back(Value::Integer(x));
    return v;
}

// All or nothing: one item that is not an integer rejects the whole list, so callers don't apply
// half a layout.
std::optional<QList<int>> AsIntList(const Value& v) {
    if (v.tag != ValueTag::List)
        return std::nullopt;
    QList<int> out;
    for (const Value& item : v.list) {
        std::optional<int32_t> i = ValueAsInteger(item);
        if (!i)
            return std::nullopt;
        out << *i;
    }
    return out;
}

// Other tags give nullopt rather than false, so an unexpected value leaves a check mark as it was.
std::optional<bool> AsBool(const Value& v) {
    if (v.tag == ValueTag::True)
        return true;
    if (v.tag == ValueTag::False)
        return false;
    return std::nullopt;
}

QHeaderView* ColumnHeader(QObject* o) {
    if (auto* tree = qobject_cast<QTreeView*>(o))
        return tree->header();
    if (auto* table = qobject_cast<QTableView*>(o))
        return table->horizontalHeader();
    return nullptr;
}

// Cuts after the last "::": in "zf::TSbjExplr" it is found at 2, so the name starts at 4. A name
// without a namespace is returned whole.
std::string ClassNameOf(const QObject* o) {
    std::string n = o->metaObject()->className();
    const size_t colon = n.rfind("::");
    return colon == std::string::npos ? n : n.substr(colon + 2);
}

QObject* FindKept(QWidget* self, const QString& name) {
    // Actions may belong to menus that are not children of the window's widgets.
    return self->findChild<QObject*>(name);
}

void SaveControl(QObject* o, ObjectRecord& r) {
    if (auto* splitter = qobject_cast<QSplitter*>(o))
        r.props.emplace_back("Sizes", IntList(splitter->sizes()));
    // Widths are stored by logical index, so a column moved by the user still gets its own width
    // back. The visual order is not stored.
    if (QHeaderView* header = ColumnHeader(o)) {
        QList<int> widths;
        for (int i = 0; i < header->count(); ++i)
            widths << header->sectionSize(i);
        r.props.emplace_back("Columns", IntList(widths));
    }
    if (auto* action = qobject_cast<QAction*>(o); action && action->isCheckable())
        r.props.emplace_back("Checked", Value::Bool(action->isChecked()));
    if (auto* button = qobject_cast<QAbstractButton*>(o); button && button->isCheckable())
        r.props.emplace_back("Checked", Value::Bool(button->isChecked()));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(o))
        r.props.emplace_back("Lines", Value::String(ToSjis(plain->toPlainText())));
    if (auto* rich = qobject_cast<QTextEdit*>(o))
        r.props.emplace_back("Lines", Value::String(ToSjis(rich->toPlainText())));
    if (auto* line = qobject_cast<QLineEdit*>(o))
        r.props.emplace_back("Text", Value::String(ToSjis(line->text())));
    // The page is stored by objectName rather than index, so it is still found after the pages are
    // reordered.
    if (auto* tabs = qobject_cast<QTabWidget*>(o); tabs && tabs->currentWidget())
        r.props.emplace_back("ActivePage",
                             Value::Ident(tabs->currentWidget()->objectName().toStdString()));
}

void LoadControl(QObject* o, const ObjectRecord& r) {
    for (const auto& [name, value] : r.props) {
        if (SameTextAscii(name, "Sizes")) {
            // A list of three sizes is ignored for a splitter that now has two panes, since the
            // sizes would no longer belong to the same panes.
            if (auto* splitter = qobject_cast<QSplitter*>(o))
                if (auto sizes = AsIntList(value); sizes && int(sizes->size()) == splitter->count())
                    splitter->setSizes(*sizes);
        } else if (SameTextAscii(name, "Columns")) {
            // Unlike splitter sizes, a list of another length is used as far as it goes: five
            // widths on a four-column view set the first four, and two widths leave the other
            // columns alone.
            if (QHeaderView* header = ColumnHeader(o))
                if (auto widths = AsIntList(value))
                    for (int i = 0; i < int(widths->size()) && i < header->count(); ++i)
                        if ((*widths)[i] >= 0)
                            header->resizeSection(i, (*widths)[i]);
        } else if (SameTextAscii(name, "Checked")) {
            std::optional<bool> b = AsBool(value);
            if (!b)
                continue;
            // setChecked emits toggled but not triggered, so menu handlers connected through
            // AddMenuAction do not run while the state loads.
            if (auto* action = qobject_cast<QAction*>(o); action && action->isCheckable())
                action->setChecked(*b);
            if (auto* button = qobject_cast<QAbstractButton*>(o); button && button->isCheckable())
                button->setChecked(*b);
        } else if (SameTextAscii(name, "Lines")) {
            if (auto s = ValueAsString(value)) {
                if (auto* plain = qobject_cast<QPlainTextEdit*>(o))
                    plain->setPlainText(FromSjis(*s));
                if (auto* rich = qobject_cast<QTextEdit*>(o))
                    rich->setPlainText(FromSjis(*s));
            }
        } else if (SameTextAscii(name, "Text")) {
            if (auto* line = qobject_cast<QLineEdit*>(o))
                if (auto s = ValueAsString(value))
                    line->setText(FromSjis(*s));
        } else if (SameTextAscii(name, "ActivePage")) {
            if (auto* tabs = qobject_cast<QTabWidget*>(o))
                if (auto page = ValueAsIdent(value))
                    for (int i = 0; i < tabs->count(); ++i)
                        if (tabs->widget(i)->objectName() == QString::fromStdString(*page))
                            tabs->setCurrentIndex(i);
        }
    }
}

} // namespace

QString FormState::FormClassName() const {
    return QString::fromStdString(ClassNameOf(self_));
}

void FormState::KeepControls(std::initializer_list<const char*> objectNames) {
    for (const char* n : objectNames)
        kept_ << QString::fromUtf8(n);
}

// The first match wins. The pointer leads into r.props, so it lasts only while the record lives
// and its properties are not changed.
const Value* FormState::FindProp(const ObjectRecord& r, std::string_view name) {
    for (const auto& [n, v] : r.props)
        if (SameTextAscii(n, name))
            return &v;
    return nullptr;
}

// Properties and children are appended, not replaced, so the record should come in empty, as
// StateRecord passes it. An override can call this and then add its own properties.
void FormState::SaveState(ObjectRecord& r) const {
    r.className = FormClassName().toStdString();
    r.name = self_->objectName().toStdString();
    const QPoint pos = self_->pos();
    const QSize size = self_->size();
    r.props.emplace_back("Left", Value::Integer(pos.x()));
    r.props.emplace_back("Top", Value::Integer(pos.y()));
    r.props.emplace_back("Width", Value::Integer(size.width()));
    r.props.emplace_back("Height", Value::Integer(size.height()));
    const QFont font = self_->font();
    r.props.emplace_back("Font.Name", Value::String(ToSjis(font.family())));
    // A QFont is sized in pixels or in points, and pixelSize() is -1 for the latter. Points are
    // then rounded to a whole number: 10.5 is stored as 11.
    if (font.pixelSize() > 0)
        r.props.emplace_back("Font.Height", Value::Integer(font.pixelSize()));
    else
        r.props.emplace_back("Font.Size", Value::Integer(int(font.pointSizeF() + 0.5)));
    for (const QString& name : kept_) {
        QObject* o = FindKept(self_, name);
        if (!o)
            continue;
        ObjectRecord child;
        child.className = ClassNameOf(o);
        child.name = name.toStdString();
        SaveControl(o, child);
        r.children.push_back(std::move(child));
    }
}

void FormState::LoadState(const ObjectRecord& r) {
    // Starting from the current values lets a property that is absent or rejected keep what the
    // window has now.
    QPoint pos = self_->pos();
    QSize size = self_->size();
    QFont font = self_->font();
    bool fontChanged = false;
    for (const auto& [name, value] : r.props) {
        const std::optional<int32_t> i = ValueAsInteger(value);
        // Left and Top may be negative, as on a screen to the left of the main one; Width and
        // Height must be above zero.
        if (SameTextAscii(name, "Left") && i)
            pos.setX(*i);
        else if (SameTextAscii(name, "Top") && i)
            pos.setY(*i);
        else if (SameTextAscii(name, "Width") && i && *i > 0)
            size.setWidth(*i);
        else if (SameTextAscii(name, "Height") && i && *i > 0)
            size.setHeight(*i);
        else if (SameTextAscii(name, "Font.Height") && i && *i > 0) {
            // Pixel and point size replace each other in a QFont, so if a record holds both, the
            // later one counts.
            font.setPixelSize(*i);
            fontChanged = true;
        } else if (SameTextAscii(name, "Font.Size") && i && *i > 0) {
            font.setPointSize(*i);
            fontChanged = true;
        } else if (SameTextAscii(name, "Font.Name")) {
            if (auto s = ValueAsString(value); s && !s->empty()) {
                font.setFamily(FromSjis(*s));
                fontChanged = true;
            }
        }
    }
    // Position and size are applied once, after the loop, so the window does not pass through
    // half-read geometry.
    self_->move(pos);
    self_->resize(size);
    if (fontChanged)
        self_->setFont(font);
    for (const ObjectRecord& child : r.children) {
        const QString name = QString::fromStdString(child.name);
        // A record may name a child that is not kept; it is skipped even if the window has a
        // control of that name.
        if (!kept_.contains(name))
            continue;
        if (QObject* o = FindKept(self_, name))
            LoadControl(o, child);
    }
}

// SaveState is virtual, so the properties a derived window adds are included.
ObjectRecord FormState::StateRecord() const {
    ObjectRecord r;
    SaveState(r);
    return r;
}

void FormState::WriteStateStream(ValueWriter& w) const {
    w.WriteSignature();
    WriteRecord(w, StateRecord());
}

// FormState only stores the pointer at this point. FormClassName must wait until construction is
// over: before that the meta-object still reports a base class.
TForm::TForm(const QString& objectName, QWidget* parent) : QMainWindow(parent), FormState(this) {
    setObjectName(objectName);
}

TDialogForm::TDialogForm(const QString& objectName, QWidget* parent)
    : QDialog(parent), FormState(this) {
    setObjectName(objectName);
}

// The control itself is not updated, and the walk stops at child windows along with everything
// inside them. update() only schedules painting, so several calls can merge into one paint event.
void RepaintDescendants(QWidget* control) {
    if (!control)
        return;
    for (QObject* child : control->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) {
            w->update();
            RepaintDescendants(w);
        }
    }
}

} // namespace zf
