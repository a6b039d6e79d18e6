#include "toolkit/SubjectCompleter.h"

#include "model/AcntCls.h"
#include "toolkit/Text.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <unordered_map>

namespace zf {

namespace {
// The text completion matches: name and code together, so that any part of either matches.
constexpr int kKeyRole = Qt::UserRole;
} // namespace

class TSubjectCompleter::ListModel : public QAbstractListModel {
public:
    struct Entry {
        const void* subject = nullptr;
        std::string nameSj, codeSj; // as the book holds them, to see what changed
        QString name, code, key, shown;
        bool operator==(const Entry& o) const {
            return subject == o.subject && nameSj == o.nameSj && codeSj == o.codeSj;
        }
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(entries_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(entries_.size()))
            return {};
        const Entry& e = entries_[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return e.shown;
        case kKeyRole:
        case Qt::EditRole:
            return e.key;
        default:
            return {};
        }
    }
    const Entry& At(int row) const { return entries_[size_t(row)]; }
    // True when the text is a subject's name exactly (its code, in code input).
    bool Names(const QString& text, bool byCode) const {
        for (const Entry& e : entries_)
            if (byCode ? !e.code.isEmpty() && e.code == text : e.name == text)
                return true;
        return false;
    }

    void Refresh(const TAccountBook* book) {
        std::vector<Entry> fresh;
        fresh.reserve(entries_.size());
        if (const TAcntLedger* ledger = book ? Ledger(book) : nullptr)
            Walk(ledger, fresh);
        if (fresh == entries_)
            return;
        beginResetModel();
        entries_ = std::move(fresh);
        endResetModel();
    }

private:
    void Walk(const TAcntSubject* s, std::vector<Entry>& out) {
        for (const TAcntSubject* c : s->Children()) {
            if (c->AsNote())
                continue;
            out.push_back(EntryOf(c));
            Walk(c, out);
        }
    }
    // Converted once per name and code: a refresh of an unchanged chart converts nothing.
    Entry EntryOf(const TAcntSubject* s) {
        auto it = known_.find(s);
        if (it != known_.end() && it->second.nameSj == s->SubjectName() &&
            it->second.codeSj == s->Code())
            return it->second;
        Entry e;
        e.subject = s;
        e.nameSj = s->SubjectName();
        e.codeSj = s->Code();
        e.name = FromSjis(e.nameSj);
        e.code = FromSjis(e.codeSj);
        e.key = e.code.isEmpty() ? e.name : e.name + QLatin1Char(' ') + e.code;
        e.shown = e.code.isEmpty() ? e.name : e.name + Qs("　（") + e.code + Qs("）");
        known_[s] = e;
        return e;
    }

    std::vector<Entry> entries_;
    std::unordered_map<const void*, Entry> known_;
};

TSubjectCompleter::TSubjectCompleter(BookSource book, QObject* parent)
    : QCompleter(parent), book_(std::move(book)), model_(new ListModel(this)) {
    setModel(model_);
    setCompletionRole(kKeyRole);
    setFilterMode(Qt::MatchContains);
    setCaseSensitivity(Qt::CaseInsensitive);
    setCompletionMode(QCompleter::PopupCompletion);
    setModelSorting(QCompleter::UnsortedModel);
    setMaxVisibleItems(12);
    // Seen before the completer's own handling of the list's keys.
    list_ = popup();
    list_->installEventFilter(this);
}

void TSubjectCompleter::Attach(QLineEdit* field) {
    field->setCompleter(this);
    field->installEventFilter(this);
}

void TSubjectCompleter::Refresh() {
    model_->Refresh(book_ ? book_() : nullptr);
}

int TSubjectCompleter::SubjectCount() const {
    return model_->rowCount();
}

QString TSubjectCompleter::pathFromIndex(const QModelIndex& index) const {
    // The index is the completion model's; its key leads back to the source row.
    const QModelIndex source =
        completionModel() == index.model()
            ? static_cast<const QAbstractProxyModel*>(completionModel())->mapToSource(index)
            : index;
    if (!source.isValid() || source.model() != model_)
        return QCompleter::pathFromIndex(index);
    const ListModel::Entry& e = model_->At(source.row());
    return byCode_ && !e.code.isEmpty() ? e.code : e.name;
}

bool TSubjectCompleter::PopupKey(QKeyEvent* e) {
    auto* line = qobject_cast<QLineEdit*>(widget());
    if (!line)
        return false;
    const int key = e->key();
    const QModelIndex current = list_->currentIndex();
    bool toField = false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (current.isValid())
            line->setText(pathFromIndex(current));
        toField = true;
        break;
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_F4: // the slip editor's way to the line's 消費税 class
        toField = true;
        break;
    case Qt::Key_Up:
        toField = !current.isValid();
        break;
    case Qt::Key_Down:
        // A text that already names a subject moves on through the grid; else into the list.
        toField = !current.isValid() && model_->Names(line->text(), byCode_);
        break;
    default:
        break;
    }
    if (!toField)
        return false;
    list_->hide();
    // Through the field's filters, as the key goes without the list (the completer itself
    // would hand it to the field past them).
    QKeyEvent copy(e->type(), key, e->modifiers(), e->text(), e->isAutoRepeat());
    QApplication::sendEvent(line, &copy);
    return true;
}

bool TSubjectCompleter::eventFilter(QObject* watched, QEvent* e) {
    if (list_ && watched == list_) {
        if (e->type() == QEvent::KeyPress && PopupKey(static_cast<QKeyEvent*>(e)))
            return true;
    } else if (e->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(watched)) {
        Refresh();
    }
    return QCompleter::eventFilter(watched, e);
}

} // namespace zf
