#pragma once
// The one way windows hear of a change of CurrentBook: whoever changes the book says what changed,
// once the book is whole again, and every window that shows the book listens.
#include <QObject>

namespace zf {

enum class BookChange {
    // The book is about to be replaced: views let go of everything they point into and compute
    // nothing until Replaced follows (a read's warnings may be shown in between).
    Discarding,
    // A new CurrentBook (open, new), read in full or as far as its read went.
    Replaced,
    // The subject tree's shape: subjects added, removed or moved, entries moved between them.
    Subjects,
    // What subjects hold: slips and entries, opening balances, names, codes, the year.
    Contents,
    // The statements' row lists only: which subject a statement shows on which row.
    Lists,
};

class TBookBinding : public QObject {
    Q_OBJECT
public:
    static TBookBinding& Instance();

    // Tells every listener; a listener's exception is its own (each is Guarded by the window).
    void Announce(BookChange what) { emit BookChanged(what); }

signals:
    void BookChanged(zf::BookChange what);

private:
    TBookBinding() = default;
};

// Shorthand for TBookBinding::Instance().Announce(what).
inline void AnnounceBookChange(BookChange what) {
    TBookBinding::Instance().Announce(what);
}

} // namespace zf
