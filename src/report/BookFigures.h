#pragma once
// Balance and OpeningBalance of every subject of a book's ledger, computed together: one pass
// over the slips in folder order, which is the order their notes lie in memory, instead of one
// walk of scattered notes per subject asked. The figures equal the subjects' own; they hold
// until the book changes.

#include "model/Deprec.h"

#include <cstdint>
#include <vector>

namespace zf {

class BookFigures {
public:
    explicit BookFigures(const TAccountBook* book);
    const TAccountBook* Book() const { return book_; }

    // The subject's own figure for a subject outside the book's ledger (computed on the call).
    Currency Balance(const TAcntSubject* subject) const;
    Currency OpeningBalance(const TAcntSubject* subject) const;
    // The asset's value before this year's depreciation, as TDepreciation::PreDeprecValue.
    Currency PreDeprecValue(const TDeprecProperty* asset) const;
    // BalanceTotal and OpeningTotal of a list; 0 for a none list.
    Currency BalanceTotal(const TSubjectRefList* list) const;
    Currency OpeningTotal(const TSubjectRefList* list) const;

private:
    int IndexOf(const TComponent* c) const;
    void Collect(const TAcntSubject* s);
    void Sum(int index);

    struct Entry {
        const TAcntSubject* subject;
        TDrCr side;
        int32_t firstChild; // subject children at children_[firstChild, firstChild + childCount)
        int32_t childCount;
        int32_t notesSeen; // notes met in the slips
        bool summed;
        Currency direct;     // the signed notes met in the slips
        Currency deprecated; // the part of `direct` posted by depreciation slips
        Currency balance;
        Currency opening;
    };
    const TAccountBook* book_ = nullptr;
    std::vector<Entry> entries_;
    std::vector<int32_t> children_;
    std::vector<int32_t> slots_; // open addressing over subject pointers, -1 empty
    size_t mask_ = 0;
};

} // namespace zf
