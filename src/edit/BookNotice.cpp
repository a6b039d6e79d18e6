/*
 * Keeps the listeners for book changes and works out what a command did to slips. A SlipWatch
 * takes each slip's content before the command touches it and collects added slips and renames;
 * Announce then compares, appends the record entries, stamps the added slips and calls the
 * listeners last. Before therefore has to run ahead of the change, and Announce after it.
 */
#include "edit/BookNotice.h"

#include <map>
#include <unordered_set>

namespace zf {

namespace {
// The static inside the function is built on first use, so a listener can be added during
// start-up. Ids only rise, so the map's key order is the order of adding.
std::map<int, BookListener>& Listeners() {
    static std::map<int, BookListener> listeners;
    return listeners;
}
int g_nextListener = 1;
} // namespace

int AddBookListener(BookListener listener) {
    Listeners().emplace(g_nextListener, std::move(listener));
    return g_nextListener++;
}

void RemoveBookListener(int id) {
    Listeners().erase(id);
}

void AnnounceBookChange(BookChange what) {
    CountBookChange();
    // A copy: a listener may add or remove listeners.
    const std::map<int, BookListener> listeners = Listeners();
    // A listener removed during this loop is still called from the copy; one added hears only the
    // next change.
    for (const auto& [id, listener] : listeners)
        listener(what);
}

void SlipWatch::Before(const TSlip* slip) {
    // Only the first call for a slip stores its content, so repeated calls cannot replace the old
    // state with a half-changed one, and order_ holds each slip once.
    if (slip && before_.emplace(slip, ContentOf(slip)).second)
        order_.push_back(slip);
}

void SlipWatch::BeforeSlipsUnder(const TAcntSubject* subject) {
    if (!subject)
        return;
    for (const TAcntSubject* child : subject->Children()) {
        if (const TAllotNote* note = child->AsNote())
            Before(note->Slip());
        else
            BeforeSlipsUnder(child);
    }
}

void SlipWatch::BeforeAll() {
    const TSlipFolder* folder = SlipFolder(book_);
    for (int i = 0, n = folder ? folder->SlipCount() : 0; i < n; ++i)
        Before(folder->GetSlip(i));
}

void SlipWatch::Added(TSlip* slip) {
    if (slip)
        added_.push_back(slip);
}

void SlipWatch::Renamed(const std::string& oldName, const std::string& newName) {
    RecordEntry e;
    e.kind = RecordKind::Renamed;
    e.oldName = oldName;
    e.newName = newName;
    renames_.push_back(std::move(e));
}

void SlipWatch::Announce(BookChange what) {
    if (book_) {
        const TDateTime now = Now();
        // Which watched slips still stand: a scan of the folder for a few, a set for many.
        const TSlipFolder* folder = SlipFolder(book_);
        const int slipCount = folder ? folder->SlipCount() : 0;
        std::unordered_set<const TSlip*> live;
        // Up to 8 watched slips are each searched for in the folder; from 9 on, one pass fills the
        // set.
        if (order_.size() > 8)
            for (int i = 0; i < slipCount; ++i)
                live.insert(folder->GetSlip(i));
        auto stands = [&](const TSlip* slip) {
            if (order_.size() > 8)
                return live.count(slip) > 0;
            for (int i = slipCount - 1; i >= 0; --i)
                if (folder->GetSlip(i) == slip)
                    return true;
            return false;
        };
        std::unordered_set<const TSlip*> added(added_.begin(), added_.end());
        std::vector<RecordEntry> entries;
        for (const TSlip* slip : order_) {
            const SlipContent& before = before_.at(slip);
            RecordEntry e;
            e.madeAt = now;
            e.slipNo = before.slipNo;
            e.before = before;
            // A slip freed and its memory taken by a new slip of the same command is gone.
            if (!stands(slip) || added.count(slip) || slip->SlipNo() != before.slipNo) {
                // The order of the tests matters: stands compares addresses only, so a freed slip
                // is not read. If slip 12 was watched and its address now holds slip 15, slip 12
                // is recorded as deleted.
                e.kind = RecordKind::Deleted;
            } else {
                SlipContent after = ContentOf(slip);
                if (after == before)
                    continue;
                e.kind = kind_;
                e.after = std::move(after);
            }
            entries.push_back(std::move(e));
        }
        // A rename alone does not start a record: with an empty record and no slip entries it is
        // dropped.
        if (!book_->CorrectionRecord().empty() || !entries.empty())
            for (RecordEntry& e : renames_) {
                e.madeAt = now;
                entries.push_back(std::move(e));
            }
        AppendRecordEntries(book_, entries);
        // Added slips share the time of the entries; one that already has an entry time keeps it.
        const int32_t entered = int32_t(EnteredFromDateTime(now));
        for (TSlip* slip : added_)
            if (slip->Entered() == 0)
                slip->SetEntered(entered);
    }
    // Emptied before the listeners run, so the watch starts afresh if used again.
    order_.clear();
    before_.clear();
    added_.clear();
    renames_.clear();
    AnnounceBookChange(what);
}

} // namespace zf
