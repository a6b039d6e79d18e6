/*
 * Puts subjects on rows of the statement lists and creates a list under the book when it is first
 * needed. PlaceOnRow does the checking, and the depreciation schedule's functions go through it
 * after testing the class of the subject. New subjects take another path: the free row has been
 * chosen beforehand, so the reference is added directly. Refusals are thrown as exceptions before
 * the row is cleared, so the subject that stood there stays.
 */
#include "edit/ListPlacement.h"

#include "platform/Sjis.h"

namespace zf {

TSubjectRefList* EnsureRefList(TAccountBook* book, const std::string& collectionName) {
    if (!book)
        return nullptr;
    // An existing list is returned as it is, so calling this again makes no second list of the
    // same name.
    if (TSubjectRefList* found = FindRefList(book, collectionName))
        return found;
    auto* list = new TSubjectRefList(book);
    list->SetCollectionName(collectionName);
    return list;
}

TSubjectRefList* EnsureRefList(TAccountBook* book, StatementList list) {
    return EnsureRefList(book, StatementListName(list));
}

void EnsureStatementLists(TAccountBook* book) {
    for (int i = 0; i < kStatementListCount; ++i)
        EnsureRefList(book, StatementList(i));
}

void PlaceOnRow(TSubjectRefList* list, TAcntSubject* subject, int row) {
    if (!list || !subject)
        return;
    if (IndexOfSubject(list, subject) >= 0)
        throw Exception(subject->SubjectName() + sj("は既に表示されています"));
    // Finds out which statement list this is, since both checks depend on it. A list that is none
    // of them, or whose owner is not a book, skips the checks.
    if (const auto* book = As<TAccountBook>(list->Owner()))
        for (int i = 0; i < kStatementListCount; ++i)
            if (FindStatementList(book, StatementList(i)) == list) {
                // The double count is examined only when the row itself is within the printed
                // ones, so the user gets one reason at a time.
                std::string refusal = PastPrintedRowsOf(subject, StatementList(i), row);
                if (refusal.empty())
                    refusal = DoubleCountOf(book, subject, StatementList(i), row);
                if (!refusal.empty())
                    throw Exception(refusal);
                break;
            }
    // Comes after the last refusal and before the new reference, so that the row does not hold two
    // subjects.
    ClearRow(list, row);
    list->AddReference(subject, 0, row);
}

void PlaceAssetOnRow(TSubjectRefList* list, TAcntSubject* subject, int row) {
    if (!list || !subject)
        return;
    if (IndexOfSubject(list, subject) >= 0)
        throw Exception(subject->SubjectName() + sj("は既に表示されています"));
    if (!subject->Is<TDeprecProperty>())
        throw Exception(subject->SubjectName() + sj("は減価償却資産ではありません"));
    PlaceOnRow(list, subject, row);
}

int RegisterDeprecAsset(TAccountBook* book, TAcntSubject* subject) {
    TSubjectRefList* list = EnsureRefList(book, StatementList::DeprecAssets);
    if (!list || !subject)
        return -1;
    if (!subject->Is<TDeprecProperty>())
        throw Exception(subject->SubjectName() + sj("は減価償却資産ではありません"));
    // An asset already on the schedule keeps its row, so registering it again moves nothing.
    if (const int i = IndexOfSubject(list, subject); i >= 0)
        return list->Entry(i)->Row();
    const std::vector<int> starts = DeprecPageStarts(list);
    // Searches page by page from the top, so a gap left by a removed asset is filled before a new
    // page is begun.
    for (int start : starts)
        for (int row = start; row < start + kDeprecRows; ++row)
            if (!list->SubjectAt(0, row)) {
                PlaceAssetOnRow(list, subject, row);
                return row;
            }
    // The first row after the last page: with pages starting at 0 and kDeprecRows this is twice
    // kDeprecRows.
    const int row = starts.back() + kDeprecRows;
    PlaceAssetOnRow(list, subject, row);
    return row;
}

namespace {
void CollectDeprecAssets(const TAcntSubject* s, const TSubjectRefList* list,
                         std::vector<TDeprecProperty*>& out) {
    for (TAcntSubject* c : s->Children()) {
        if (c->AsNote())
            continue;
        // A null list means that nothing is placed yet, so each depreciable asset found is
        // reported.
        if (auto* asset = As<TDeprecProperty>(c); asset && (!list || IndexOfSubject(list, c) < 0))
            out.push_back(asset);
        // Goes on below an asset as well, whether or not it was reported, so assets nested under a
        // placed one are found. A parent is added before its children, which gives the tree order.
        CollectDeprecAssets(c, list, out);
    }
}
} // namespace

std::vector<TDeprecProperty*> UnplacedDeprecAssets(const TAccountBook* book) {
    std::vector<TDeprecProperty*> out;
    if (const TAcntLedger* ledger = book ? Ledger(book) : nullptr)
        CollectDeprecAssets(ledger,
                            FindRefList(book, StatementListName(StatementList::DeprecAssets)), out);
    return out;
}

int PlaceNewSubject(TAccountBook* book, TAcntSubject* subject) {
    const FreeRow free = FreeRowForNewSubject(book, subject);
    if (free.row < 0)
        return -1;
    EnsureRefList(book, free.list)->AddReference(subject, 0, free.row);
    return free.row;
}

void ClearRow(TSubjectRefList* list, int row) {
    if (list)
        list->RemoveReference(list->SubjectAt(0, row));
}

} // namespace zf
