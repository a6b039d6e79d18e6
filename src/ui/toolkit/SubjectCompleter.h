#pragma once
// Completion of subject names and codes in the fields where a subject is typed: any part of the
// name or the code matches, ignoring case; choosing puts in the name (or the code in code input).
#include <QCompleter>

#include <functional>
#include <string>
#include <vector>

class QAbstractItemView;
class QKeyEvent;
class QLineEdit;

namespace zf {

class TAccountBook;

class TSubjectCompleter : public QCompleter {
    Q_OBJECT
public:
    using BookSource = std::function<const TAccountBook*()>;
    TSubjectCompleter(BookSource book, QObject* parent);

    // The field completes from this completer (one completer serves several fields); the list is
    // brought up to date with the book whenever the field gets the focus.
    void Attach(QLineEdit* field);
    // Code input: a chosen subject goes in as its code (its name when it has none).
    void SetByCode(bool byCode) { byCode_ = byCode; }
    // Brings the list up to date with the book's ledger: subjects in tree order, the root left
    // out. Only names and codes that changed are converted again.
    void Refresh();
    int SubjectCount() const;

    QString pathFromIndex(const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class ListModel;
    // The keys the field's window gives a meaning of its own, with the list open: Enter and Tab
    // take the highlighted subject, if any, and move on; End, Left and Right, Up out of an
    // unselected list, and Down where the text already names a subject close the list and act
    // as without it. Other keys are the list's.
    bool PopupKey(QKeyEvent* e);

    BookSource book_;
    ListModel* model_;
    QAbstractItemView* list_ = nullptr; // the popup, made once

    bool byCode_ = false;
};

} // namespace zf
