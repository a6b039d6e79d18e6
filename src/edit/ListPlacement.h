#pragma once
// Placing subjects on the rows of the statements' lists.

#include "report/Settlement.h"
#include "report/Statements.h"

#include <string>
#include <vector>

namespace zf {

// The book's list of that CollectionName, created empty and owned by the book when missing (it
// is then part of the book and saved with it).
TSubjectRefList* EnsureRefList(TAccountBook* book, const std::string& collectionName);
TSubjectRefList* EnsureRefList(TAccountBook* book, StatementList list);
// Every list of the statements, in the order of the enumeration.
void EnsureStatementLists(TAccountBook* book);

// A drop on a row (column 0): fails with "<name>は既に表示されています" when the list references
// the subject on any row, changing nothing; otherwise removes the row's reference, if any, and
// places the subject there. On a list the profit and loss sums, it also refuses a placement
// that would count an amount twice (DoubleCountOf), or one past the rows its grid prints
// (PastPrintedRowsOf), changing nothing. A none subject changes nothing.
void PlaceOnRow(TSubjectRefList* list, TAcntSubject* subject, int row);
// The schedule's drop: as PlaceOnRow, and then fails with "<name>は減価償却資産ではありません"
// for a subject that is not a depreciable asset, also changing nothing.
void PlaceAssetOnRow(TSubjectRefList* list, TAcntSubject* subject, int row);
// "減価償却資産の登録...": the schedule's list row of a depreciable asset, the asset placed on the
// first empty row of the schedule's pages when it is on none (on a page after the last when they
// are full). Fails with "<name>は減価償却資産ではありません", changing nothing.
int RegisterDeprecAsset(TAccountBook* book, TAcntSubject* subject);
// The depreciable assets of the ledger, in tree order, that the schedule does not show.
std::vector<TDeprecProperty*> UnplacedDeprecAssets(const TAccountBook* book);

// A subject just made: put on the first free row of its profit and loss grid
// (FreeRowForNewSubject), so that its amount reaches the statement, unless it or a subject above
// it is placed. Answers the row, or -1 when nothing was placed.
int PlaceNewSubject(TAccountBook* book, TAcntSubject* subject);

// Removes the list's reference at (column 0, row), if any.
void ClearRow(TSubjectRefList* list, int row);

} // namespace zf
