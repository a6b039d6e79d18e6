#pragma once
// The one place a change of the book is announced. The edit layer's commands announce what they
// changed once the book is whole again; the correction record hears the slips' changes first,
// then every listener (the UI's book binding) hears what kind of change it was.

#include "model/AcntCls.h"
#include "model/CorrectionRecord.h"

#include <functional>
#include <unordered_map>
#include <vector>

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

using BookListener = std::function<void(BookChange)>;
// Listeners are heard in the order added; the answer removes the listener again.
int AddBookListener(BookListener listener);
void RemoveBookListener(int id);

// Tells every listener (no slip changed, or the book was replaced).
void AnnounceBookChange(BookChange what);

// What a command does to slips, as the record needs it: the content of every slip it may touch
// taken before, and the slips it adds. Announce compares, records (entry times of the added
// slips, 訂正 and 削除 of the others) and tells the listeners. The kind of a changed slip's entry
// is Corrected unless the command says Redated.
class SlipWatch {
public:
    explicit SlipWatch(TAccountBook* book, RecordKind changeKind = RecordKind::Corrected)
        : book_(book), kind_(changeKind) {}
    void Before(const TSlip* slip);
    // Every slip whose notes lie in the subject or below it.
    void BeforeSlipsUnder(const TAcntSubject* subject);
    void BeforeAll();
    void Added(TSlip* slip);
    // A subject's name changed: the record's lines follow it (only while there is a record).
    void Renamed(const std::string& oldName, const std::string& newName);
    void Announce(BookChange what);

private:
    TAccountBook* book_;
    RecordKind kind_;
    std::unordered_map<const TSlip*, SlipContent> before_;
    std::vector<const TSlip*> order_;
    std::vector<TSlip*> added_;
    std::vector<RecordEntry> renames_;
};

} // namespace zf
