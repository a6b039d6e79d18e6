#pragma once
// The general ledger of one subject as data: the rows, totals, month label and status texts the
// explorer shows, for the whole year or one month. Texts are Shift-JIS.

#include "model/AcntCls.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zf {

// Picture indexes of the explorer's picture list.
enum LedgerPicture : int { lpSubject = 1, lpEntry = 2, lpTotal = 3 };

struct LedgerView;

struct LedgerRow {
    std::string caption;             // column 0
    std::array<std::string, 5> text; // columns 1 to 5
    int imageIndex = 0;
    // The shown subject (opening row of the year or January), a child subject, an entry, or null.
    TAcntSubject* object = nullptr;
};

// The rows of a ledger in display order. The opening, child-subject and total rows are made with
// the view; an entry's row is made the first time it is asked for, so a subject of a million
// entries is shown without making a million rows. An entry row asked for after the shown
// subject's notes changed (a refill is due) comes out empty instead of reading what may be gone.
class LedgerRows {
public:
    LedgerRows() = default;
    LedgerRows(LedgerRows&&) = default;
    LedgerRows& operator=(LedgerRows&&) = default;

    size_t size() const { return head_.size() + entries_.size() + tail_.size(); }
    bool empty() const { return size() == 0; }
    // Stays at its address as long as the rows do.
    const LedgerRow& operator[](size_t i) const;
    const LedgerRow& front() const { return (*this)[0]; }
    const LedgerRow& back() const { return (*this)[size() - 1]; }

    class const_iterator {
    public:
        using value_type = LedgerRow;
        using difference_type = std::ptrdiff_t;
        using reference = const LedgerRow&;
        using pointer = const LedgerRow*;
        using iterator_category = std::forward_iterator_tag;
        const_iterator() = default;
        const_iterator(const LedgerRows* rows, size_t i) : rows_(rows), i_(i) {}
        reference operator*() const { return (*rows_)[i_]; }
        pointer operator->() const { return &(*rows_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const LedgerRows* rows_ = nullptr;
        size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    friend LedgerView BuildLedgerView(const TAccountBook* book, const TAcntSubject* shown,
                                      bool monthly, int month);
    struct Entry {
        TAllotNote* note;
        Currency running; // the balance after this entry
    };
    LedgerRow MakeEntryRow(const Entry& e) const;

    std::vector<LedgerRow> head_; // the opening row and the child subjects' rows
    std::vector<Entry> entries_;
    std::vector<LedgerRow> tail_;                          // the change and closing rows
    mutable std::vector<std::unique_ptr<LedgerRow>> made_; // by entry, once asked for
    const TAcntSubject* shown_ = nullptr;
    uint32_t listVersion_ = 0; // of shown_ when the view was built
};

struct LedgerView {
    LedgerRows rows;
    Currency start;   // the opening row's balance
    Currency running; // the closing balance
    Currency debitSum;
    Currency creditSum;
    std::array<std::string, 5> status; // the five status bar panels
    std::string monthLabel;            // monthly mode only, else empty
};

// A subject's Balance, OpeningBalance, DebitTotal and CreditTotal in one walk over its notes
// instead of four; `children`, when given, receives those of each of its Children() in order.
SubjectFigures FiguresOf(const TAcntSubject* s, std::vector<SubjectFigures>* children = nullptr);

// Rank of a row by its caption; rows are shown by ascending rank.
int LedgerRowRank(std::string_view caption);

// The ledger of `shown` in the book's year; `month` (1 to 12) is used in monthly mode only.
// An empty view (no rows, no texts) for no subject.
LedgerView BuildLedgerView(const TAccountBook* book, const TAcntSubject* shown, bool monthly,
                           int month);

// Month navigation within the book year.
inline int PrevMonth(int m) {
    return m < 2 ? 12 : m - 1;
}
inline int NextMonth(int m) {
    return m > 11 ? 1 : m + 1;
}
// The month shown after switching modes.
inline int ClampShowMonth(int m) {
    return m > 12 ? 12 : (m <= 0 ? 1 : m);
}

// Enabled state of the subject tree's popup commands for the shown subject.
struct TreeCommandStates {
    bool sendToL = false;
    bool sendToR = false;
    bool makeChild = false;
    bool delete1 = false;
    bool goTo1 = false;
    bool rename1 = false;
    bool makeCarry = false;
    bool setSbjCode = false;
    bool mkInvnt = false;
    // "減価償却資産の登録...": a depreciable asset (also in the list's popup).
    bool regDeprec = false;
};
TreeCommandStates TreeCommandsFor(const TAccountBook* book, const TAcntSubject* shown);

} // namespace zf
