/*
 * Checks that slips, their notes, the subjects and the reference lists stay consistent through
 * insertion, copying and deletion. NewSlip puts the notes into their subjects at once, while
 * InsertSlip gives the slip its place in the folder and its final number. Deletion follows the
 * same links back: a slip takes its notes out of the balances, and a subject takes along the slips
 * and list entries that refer to it. The date tests swap the clock through SetTodayProvider and
 * set an empty provider when they end.
 */
#include "model/DefaultBook.h"
#include "model/Deprec.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include "DefaultBookFixture.h"

namespace zf {
namespace {

Currency Yen(int64_t yen) {
    return Currency::FromYen(yen);
}
// Messages are held in Shift_JIS; converted to UTF-8 they compare with the literals of this
// source.
std::string Msg(const Exception& e) {
    return SjisToUtf8(e.Message());
}

class SlipFixture : public test::TodayFixedFixture {
protected:
    // A missing subject fails the test but does not stop it: the caller still gets the null
    // pointer.
    TAcntSubject* S(const char* name) {
        TAcntSubject* s = FindSubject(Ledger(book), sj(name));
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    // The slip gets its final number on insertion, so the order of the Post calls decides the
    // numbers the tests expect.
    TSlip* Post(TAcntSubject* debit, TAcntSubject* credit, int64_t yen) {
        TSlip* slip = NewSlip(nullptr, debit, credit, Yen(yen));
        folder->InsertSlip(slip);
        return slip;
    }
};

TEST_F(SlipFixture, NumbersAreNeverReused) {
    EXPECT_EQ(folder->NextSlipNo(), 1);
    TSlip* one = Post(S("現金"), S("売上"), 100);
    EXPECT_EQ(one->SlipNo(), 1);
    one->Delete();
    // The last number stays 1 although the folder is empty again, so the next slip becomes 2.
    EXPECT_EQ(folder->LastSlipNo(), 1);
    TSlip* two = Post(S("現金"), S("売上"), 100);
    TSlip* three = Post(S("現金"), S("売上"), 100);
    EXPECT_EQ(two->SlipNo(), 2);
    three->Delete(); // the highest number
    EXPECT_EQ(Post(S("現金"), S("売上"), 100)->SlipNo(), 4);
    EXPECT_EQ(folder->LastSlipNo(), 4);
    // Slips 1 and 3 are gone; 2 and 4 remain, and slip 2 has moved up to index 0.
    EXPECT_EQ(folder->SlipCount(), 2);
    EXPECT_EQ(folder->GetSlip(0), two);
}

TEST_F(SlipFixture, NewSlipIsProvisionalUntilInserted) {
    // Without a subject on either side there is no note to carry the amount, so the 5 yen appear
    // nowhere.
    TSlip* empty = NewSlip(nullptr, nullptr, nullptr, Yen(5));
    EXPECT_EQ(empty->ClassName(), "TSlip");
    EXPECT_EQ(empty->NoteCount(), 0);
    // A slip that was not inserted has no owner, so the test deletes it itself.
    EXPECT_EQ(empty->Owner(), nullptr);
    EXPECT_EQ(empty->Date(), EncodeDate(1998, 5, 10));
    EXPECT_EQ(empty->SlipNo(), 1);
    empty->Delete();

    // The first argument picks the class of the slip, and null gives a plain TSlip. With one side
    // left out the slip has a single note, and SignedTotal shows its side: debit positive, credit
    // negative.
    TSlip* debit = NewSlip(&TDeprecSlip::StaticClass(), S("現金"), nullptr, Yen(300));
    TSlip* credit = NewSlip(nullptr, nullptr, S("売上"), Yen(300));
    EXPECT_TRUE(debit->Is<TDeprecSlip>());
    EXPECT_EQ(debit->SignedTotal(), Yen(300));
    EXPECT_EQ(credit->SignedTotal(), Yen(-300));
    ASSERT_EQ(credit->NoteCount(), 1);
    EXPECT_EQ(credit->GetNote(0)->DrCr(), dcCreditor);
    EXPECT_EQ(credit->GetNote(0)->OwnerSubject(), S("売上"));
    // The notes count at once; the folder and the numbers wait for the insertion.
    EXPECT_EQ(S("現金")->Balance(), Yen(300));
    // Both show 1, the number the next insertion would give; neither has taken it yet.
    EXPECT_EQ(debit->SlipNo(), 1);
    EXPECT_EQ(credit->SlipNo(), 1);
    EXPECT_EQ(folder->LastSlipNo(), 0);
    // Inserted in the reverse order of creation: the number follows the insertion, so the credit
    // slip gets 1 and the debit slip 2.
    folder->InsertSlip(credit);
    folder->InsertSlip(debit);
    EXPECT_EQ(credit->SlipNo(), 1);
    EXPECT_EQ(debit->SlipNo(), 2);
    EXPECT_EQ(folder->LastSlipNo(), 2);

    TSlip* both = Post(S("現金"), S("売上"), 70);
    // 70 on the debit and 70 on the credit cancel; the debit note comes first.
    EXPECT_EQ(both->SignedTotal(), Currency());
    ASSERT_EQ(both->NoteCount(), 2);
    EXPECT_EQ(both->GetNote(0)->DrCr(), dcDebtor);
    EXPECT_EQ(both->GetNote(1)->DrCr(), dcCreditor);
}

// A new slip (and NewSlip's) is dated today brought into the book's year, across its ends.
TEST_F(SlipFixture, NewSlipDateIsTodayWithinTheBooksYear) {
    // A day after the year becomes 31 December, a day before it 1 January: 5 January 2026 gives
    // 1998-12-31 in a 1998 book and 2030-01-01 in a 2030 book. A day inside the year, such as 29
    // February 2028, stays.
    struct {
        int year;
        TDateTime today, expected;
    } cases[] = {{1998, EncodeDate(1998, 12, 31), EncodeDate(1998, 12, 31)},
                 {1998, EncodeDate(2026, 1, 5), EncodeDate(1998, 12, 31)},
                 {2030, EncodeDate(2026, 1, 5), EncodeDate(2030, 1, 1)},
                 {2026, EncodeDate(2026, 12, 31), EncodeDate(2026, 12, 31)},
                 {2026, EncodeDate(2027, 1, 1), EncodeDate(2026, 12, 31)},
                 {2027, EncodeDate(2026, 12, 31), EncodeDate(2027, 1, 1)},
                 {2027, EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 1)},
                 {2028, EncodeDate(2028, 2, 29), EncodeDate(2028, 2, 29)}};
    for (auto c : cases) {
        book->SetYear(c.year);
        SetTodayProvider([t = c.today] { return t; });
        // Neither slip is inserted in the folder, so each is held by a ComponentPtr for the length
        // of one case.
        ComponentPtr<TSlip> slip(new TSlip(nullptr));
        EXPECT_EQ(slip->Date(), c.expected) << c.year << " " << c.today;
        ComponentPtr<TSlip> made(NewSlip(nullptr, S("現金"), S("売上"), Currency::FromYen(1)));
        EXPECT_EQ(made->Date(), c.expected) << c.year << " " << c.today;
    }
    SetTodayProvider({});
}

// The clock passes midnight of 31 December while a 2026 book is open: what it proposes stays
// in 2026, and a book of the new year proposes the new day.
TEST_F(SlipFixture, TheClockCrossingTheYearKeepsTheOpenBooksDates) {
    book->SetYear(2026);
    TDateTime now = EncodeDate(2026, 12, 31);
    // The lambda refers to the local variable, so the assignment further down moves the clock.
    SetTodayProvider([&now] { return now; });
    ComponentPtr<TSlip> before(new TSlip(nullptr));
    now = EncodeDate(2027, 1, 1);
    SetTodayProvider([&now] { return now; });
    ComponentPtr<TSlip> after(new TSlip(nullptr));
    // The date was set on creation and does not follow the clock; the slip made after midnight is
    // pulled back to the last day of 2026.
    EXPECT_EQ(before->Date(), EncodeDate(2026, 12, 31));
    EXPECT_EQ(after->Date(), EncodeDate(2026, 12, 31));
    EXPECT_EQ(DefaultDateIn(book, Today()), EncodeDate(2026, 12, 31));
    // With the book in 2027 the same clock lies inside its year, and 1 January is taken as it is.
    book->SetYear(2027);
    ComponentPtr<TSlip> next(new TSlip(nullptr));
    EXPECT_EQ(next->Date(), EncodeDate(2027, 1, 1));
    // The provider refers to a local of this test and must not stay in place after it.
    SetTodayProvider({});
}

TEST_F(SlipFixture, CopyFromRebuildsTheNotesInTheSourcesSubjects) {
    TSlip* source = Post(S("現金"), S("売上"), 1500);
    source->SetSummary(sj("売上計上"));
    source->SetDate(EncodeDate(1998, 3, 3));
    // The target starts with other subjects and another amount, so that anything left over from
    // its old notes would show in the balances below.
    TSlip* target = Post(S("通信費"), S("当座預金"), 99);
    target->CopyFrom(*source);

    // The copy keeps its own number; date, summary and notes come from the source.
    EXPECT_EQ(target->SlipNo(), 2);
    EXPECT_EQ(target->Date(), EncodeDate(1998, 3, 3));
    EXPECT_EQ(target->Summary(), sj("売上計上"));
    ASSERT_EQ(target->NoteCount(), 2);
    ASSERT_EQ(source->NoteCount(), 2);
    for (int i = 0; i < 2; ++i) {
        TAllotNote* from = source->GetNote(i);
        TAllotNote* to = target->GetNote(i);
        // The notes are new objects in the same subjects, not the source's notes moved over.
        EXPECT_NE(from, to);
        EXPECT_EQ(to->OwnerSubject(), from->OwnerSubject());
        EXPECT_EQ(to->DrCr(), from->DrCr());
        EXPECT_EQ(to->V(), from->V());
        EXPECT_EQ(to->Slip(), target);
    }
    // The old 99 yen have left both subjects, and 現金 now holds 1,500 from each of the two slips.
    EXPECT_EQ(S("通信費")->Balance(), Currency());
    EXPECT_EQ(S("当座預金")->Balance(), Currency());
    EXPECT_EQ(S("現金")->Balance(), Yen(3000));
    EXPECT_EQ(S("現金")->NoteCount(), 2);

    target->CopyFrom(*target); // from itself: nothing happens
    EXPECT_EQ(target->NoteCount(), 2);
    target->CopyFrom(*S("現金")->GetNote(0)); // not a slip: nothing happens
    EXPECT_EQ(target->NoteCount(), 2);
    EXPECT_EQ(target->Date(), EncodeDate(1998, 3, 3));
}

TEST_F(SlipFixture, DeletingSlipsAndNotes) {
    TSlip* slip = Post(S("現金"), S("売上"), 1000);
    // A note is created in its subject and then joined to the slip. With 200 more on the credit
    // side the debit has to rise to 1,200 for the total to be zero again.
    auto* third = new TAllotNote(S("通信費"));
    third->SetSlip(slip);
    third->SetDrCr(dcCreditor);
    third->SetV(Yen(200));
    slip->GetNote(0)->SetV(Yen(1200));
    EXPECT_EQ(slip->SignedTotal(), Currency());

    // A single note leaves its slip and its subject; the slip stays.
    slip->GetNote(1)->Delete();
    EXPECT_EQ(S("売上")->Balance(), Currency());
    // The remaining notes are 1,200 debit and 200 credit, which gives the total of 1,000.
    EXPECT_EQ(slip->NoteCount(), 2);
    EXPECT_EQ(slip->SignedTotal(), Yen(1000));
    third->Delete();
    slip->GetNote(0)->Delete();
    // Even without a note the slip stays in the folder, and it is the one still counted at the end
    // of this test.
    EXPECT_EQ(slip->NoteCount(), 0);
    EXPECT_EQ(folder->SlipCount(), 1);

    TSlip* three = Post(S("現金"), S("売上"), 500);
    auto* more = new TAllotNote(S("通信費"));
    more->SetSlip(three);
    more->SetV(Yen(50));
    // Deleting the slip also takes the note that was added by hand, not just the two NewSlip made.
    three->Delete();
    EXPECT_EQ(S("現金")->Balance(), Currency());
    EXPECT_EQ(S("売上")->Balance(), Currency());
    EXPECT_EQ(S("通信費")->Balance(), Currency());
    EXPECT_EQ(folder->SlipCount(), 1);
}

// Deleting a subject takes every slip touching it or a subject below it, with those slips' lines
// in other subjects; its placements go, the lists stay.
TEST_F(SlipFixture, DeletingASubjectTakesItsSlipsAndPlacements) {
    // 普通預金 lies below その他の預金, so deleting the upper subject must also take slip 1, which touches
    // only the lower one.
    TAcntSubject* deposits = S("その他の預金");
    TAcntSubject* savings = S("普通預金");
    TAcntSubject* cash = S("現金");
    TAcntSubject* sales = S("売上");
    Post(savings, cash, 100);
    TSlip* keep = Post(cash, sales, 40);
    TSlip* three = Post(deposits, sales, 10);
    // Slip 3 gets a line in 現金. That line must go with the slip, or 現金 would not end at the 40 of
    // the kept slip.
    auto* line = new TAllotNote(cash);
    line->SetSlip(three);
    line->SetDrCr(dcCreditor);
    line->SetV(Yen(5));
    TSubjectRefList* assets = FindRefList(book, sj("資産の部項目リスト"));
    TSubjectRefList* extra = new TSubjectRefList(book);
    extra->SetCollectionName("Extra");
    extra->AddReference(savings, 0, 3);
    extra->AddReference(deposits, 0, 4);
    int assetEntries = assets->EntryCount();
    ASSERT_EQ(assets->SubjectAt(0, 4), deposits);

    deposits->Delete();
    EXPECT_EQ(FindSubject(Ledger(book), sj("普通預金")), nullptr);
    EXPECT_EQ(FindSubject(Ledger(book), sj("その他の預金")), nullptr);
    EXPECT_EQ(folder->SlipCount(), 1);
    EXPECT_EQ(folder->GetSlip(0), keep);
    // Slips 1 and 3 are deleted, but the last number stays 3.
    EXPECT_EQ(folder->LastSlipNo(), 3);
    EXPECT_EQ(cash->Balance(), Yen(40));
    EXPECT_EQ(sales->Balance(), Yen(40));
    // One entry fewer: the deleted subject's own, which stood on row 4.
    EXPECT_EQ(assets->EntryCount(), assetEntries - 1);
    EXPECT_EQ(assets->SubjectAt(0, 4), nullptr);
    EXPECT_EQ(IndexOfSubject(assets, cash), 0);
    // Both subjects were placed here, so the list ends empty but can still be found by name.
    EXPECT_EQ(extra->EntryCount(), 0);
    EXPECT_EQ(FindRefList(book, "Extra"), extra);
}

TEST_F(SlipFixture, ReferenceListQueries) {
    auto* list = new TSubjectRefList(book);
    list->SetCollectionName("ListA");
    TAcntSubject* cash = S("現金");
    TAcntSubject* loan = S("借入金");
    TAcntSubject* bank = S("当座預金");
    list->AddReference(cash, 0, 1);
    list->AddReference(loan, 0, 1); // the same place again
    list->AddReference(cash, 1, 2); // the same subject again
    list->AddReference(nullptr, 0, 9);
    // The null subject adds no entry; the repeated place and the repeated subject do.
    EXPECT_EQ(list->EntryCount(), 3);
    // Of two entries at the same place the first one answers.
    EXPECT_EQ(list->SubjectAt(0, 1), cash);
    EXPECT_EQ(list->SubjectAt(1, 2), cash);
    EXPECT_EQ(list->SubjectAt(1, 1), nullptr);
    // The result is the position among the entries, not the row. 現金 is at positions 0 and 2, and
    // the last one is returned.
    EXPECT_EQ(IndexOfSubject(list, cash), 2);
    EXPECT_EQ(IndexOfSubject(list, loan), 1);
    EXPECT_EQ(IndexOfSubject(list, bank), -1);
    EXPECT_EQ(IndexOfSubject(list, nullptr), -1);

    // Balances as each subject's side signs them, added without signs.
    cash->SetCarriedValue(Yen(7));
    loan->SetCarriedValue(Yen(3));
    Post(cash, loan, 500);
    EXPECT_EQ(loan->Balance(), Yen(503));
    // 現金 is listed twice and therefore counts twice: 7 + 500 on both entries, and 3 + 500 for 借入金.
    EXPECT_EQ(list->BalanceTotal(), Yen(507 + 503 + 507));
    EXPECT_EQ(list->OpeningTotal(), Yen(7 + 3 + 7));

    // A subject that is not listed, or null, removes nothing.
    list->RemoveReference(bank);
    list->RemoveReference(nullptr);
    EXPECT_EQ(list->EntryCount(), 3);
    list->RemoveReference(cash); // the first entry of the subject only
    EXPECT_EQ(list->EntryCount(), 2);
    EXPECT_EQ(list->SubjectAt(0, 1), loan);
    EXPECT_EQ(list->SubjectAt(1, 2), cash);

    // An entry without subject answers none and counts 0.
    auto* blank = new TSubjectRefContainer(list);
    // A new entry stands at column 0, row 0 until it is placed.
    EXPECT_EQ(list->SubjectAt(0, 0), nullptr);
    EXPECT_EQ(list->BalanceTotal(), Yen(503 + 507));
    blank->Delete();

    try {
        // The name is looked up before an entry is made: after the failure the list still has two.
        list->AddByName(sj("現金X"));
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_EQ(Msg(e), "科目名：現金X が見つかりません");
    }
    EXPECT_EQ(list->EntryCount(), 2);
    list->AddByName(sj("当座預金"));
    // Added by name alone, the subject lands at column 0, row 0.
    EXPECT_EQ(list->SubjectAt(0, 0), bank);

    EXPECT_EQ(FindRefList(book, "ListA"), list);
    // List names match exactly: neither another case nor full-width characters find the list.
    EXPECT_EQ(FindRefList(book, "lista"), nullptr);
    EXPECT_EQ(FindRefList(book, sj("ＬｉｓｔＡ")), nullptr);
    EXPECT_EQ(FindRefList(book, sj("経費項目リスト０")), nullptr);
}

} // namespace
} // namespace zf
