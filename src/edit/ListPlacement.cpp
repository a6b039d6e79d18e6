#include "edit/ListPlacement.h"

#include "platform/Sjis.h"

namespace zf {

TSubjectRefList* EnsureRefList(TAccountBook* book, const std::string& collectionName) {
    if (!book)
        return nullptr;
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
    if (const auto* book = As<TAccountBook>(list->Owner()))
        for (int i = 0; i < kStatementListCount; ++i)
            if (FindStatementList(book, StatementList(i)) == list) {
                const std::string refusal = DoubleCountOf(book, subject, StatementList(i), row);
                if (!refusal.empty())
                    throw Exception(refusal);
                break;
            }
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

void ClearRow(TSubjectRefList* list, int row) {
    if (list)
        list->RemoveReference(list->SubjectAt(0, row));
}

} // namespace zf
