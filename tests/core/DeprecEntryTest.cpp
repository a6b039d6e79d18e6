/*
 * Exercises the depreciation entry for one asset, from opening check to posted slip.
 * CheckDeprecEntry guards the opening, DeprecFieldsOf turns the stored parameters into text,
 * ReadDeprecFields writes edited text back by comparing it with what was shown, and RecordDeprec
 * posts the year's slip in place of an earlier one. The tests share a fixture whose book, ledger,
 * asset and parameter pointers are set anew by SetUp. Where a change must leave no trace, the
 * whole book is written to a stream before and after and the two texts are compared.
 */
#include "edit/DeprecEntry.h"

#include "model/DefaultBook.h"
#include "platform/Sjis.h"
#include "storage/BookStream.h"

#include <gtest/gtest.h>

namespace zf {
namespace {

Currency Yen(int64_t yen) {
    return Currency::FromYen(yen);
}
std::string U(const std::string& sjis) {
    return SjisToUtf8(sjis);
}
// Runs f and returns the message of the Exception it threw, as UTF-8. An empty result means
// nothing was thrown or the message was blank, and other exception types pass through and fail the
// test.
std::string Msg(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return U(e.Message());
    }
    return std::string();
}

// 車両運搬具 of a default book bought for 300,000 during the year: straight-line, life 5,
// nine months, ratio 60 (total 40,500, expense 24,300, private 16,200).
class DeprecEntryTest : public ::testing::Test {
protected:
    // Besides running before each test, this is called in the middle of
    // FailedRecordingLeavesTheBookExactlyAsItWas to start over, so it has to reassign all four
    // pointers and may not rely on their old values.
    void SetUp() override {
        book = NewDefaultBook(1998);
        ledger = Ledger(book);
        car = static_cast<TDeprecProperty*>(S("車両運搬具"));
        // The purchase gives the asset its 300,000 balance. With no opening balance, it is the
        // whole value before depreciation, without which RecordDeprec refuses to post.
        Post(nullptr, car, S("現金"), 300000);
        d = car->Deprec();
        d->SetAcquisitionDate(EncodeDate(1998, 4, 15));
        d->SetAcValue(Yen(300000));
        d->SetDeprecTerm(9);
        d->SetOccRatio(60);
    }
    // Looks up by the current name in the current ledger, so a subject renamed by a test is no
    // longer found under its old name.
    TAcntSubject* S(const char* name) { return FindSubject(ledger, sj(name)); }
    TSlip* Post(const ClassInfo* cls, TAcntSubject* debit, TAcntSubject* credit, int64_t yen) {
        TSlip* slip = NewSlip(cls, debit, credit, Yen(yen));
        slip->SetDate(EncodeDate(1998, 6, 1));
        SlipFolder(book)->InsertSlip(slip);
        return slip;
    }
    // Collects in folder order the slips of the depreciation class, leaving out the ordinary
    // purchase slip that SetUp posts.
    std::vector<TSlip*> DeprecSlips() const {
        std::vector<TSlip*> out;
        TSlipFolder* f = SlipFolder(book);
        for (int i = 0; i < f->SlipCount(); ++i)
            if (f->GetSlip(i)->Is<TDeprecSlip>())
                out.push_back(f->GetSlip(i));
        return out;
    }

    TAccountBook* book = nullptr;
    TAcntLedger* ledger = nullptr;
    TDeprecProperty* car = nullptr;
    TDepreciation* d = nullptr;
};

// The check goes by name and kind together: renaming the expense subject makes it fail, and giving
// the missing name to 土地 does not satisfy it.
TEST_F(DeprecEntryTest, OpeningNeedsAnExpenseSubjectNamedForDepreciation) {
    EXPECT_NO_THROW(CheckDeprecEntry(book));
    S("減価償却費")->SetSubjectName(sj("償却費"));
    EXPECT_EQ(Msg([&] { CheckDeprecEntry(book); }), "経費の子科目に減価償却費がありません");
    // The name on a subject that is not an expense does not count.
    S("土地")->SetSubjectName(sj("減価償却費"));
    EXPECT_EQ(Msg([&] { CheckDeprecEntry(book); }), "経費の子科目に減価償却費がありません");
}

// Amounts are shown with thousands separators and the date with a two-digit year. The base is
// derived, not stored: 0.9 x 300,000 = 270,000.
TEST_F(DeprecEntryTest, FieldsShowTheParameters) {
    d->SetVolume(2.5);
    d->SetSpecialDeprecValue(Yen(1234567));
    d->SetSummary(sj("営業車"));
    DeprecFields f = DeprecFieldsOf(car);
    EXPECT_EQ(U(f.caption), "車両運搬具 についての詳細");
    EXPECT_EQ(U(f.kind), "有形固定資産科目");
    EXPECT_EQ(f.volume, "2.5");
    EXPECT_EQ(f.acquisitionDate, "98/4/15");
    EXPECT_EQ(f.acValue, "300,000");
    EXPECT_EQ(f.baseValue, "270,000");
    EXPECT_EQ(f.mode, 0);
    EXPECT_EQ(f.durable, "5");
    EXPECT_EQ(f.deprecTerm, "9");
    EXPECT_EQ(f.specialDeprecValue, "1,234,567");
    EXPECT_EQ(f.occRatio, "60");
    EXPECT_EQ(U(f.summary), "営業車");
    // The entry has its own label for mode 2, different from the 注参照 that DeprecModeLabels gives
    // for the same mode.
    EXPECT_EQ(U(DeprecEntryModeLabels()[2]), "その他");

    // Volumes read back from their own text, also where a short form needs an exponent.
    for (double v : {1.0, 0.1 + 0.2, 1e-7, 123.25, 1e20, -4.5}) {
        d->SetVolume(v);
        DeprecFields shown = DeprecFieldsOf(car);
        EXPECT_EQ(shown.volume.find('e'), std::string::npos) << shown.volume;
        // Passing the same fields as typed and as shown stands for a user who confirms without
        // editing.
        ReadDeprecFields(car, shown, shown);
        EXPECT_DOUBLE_EQ(d->Volume(), v) << shown.volume;
    }
}

TEST_F(DeprecEntryTest, UnchangedFieldsReadBackAsStored) {
    // A two-digit year of 40 would otherwise read as 2040.
    d->SetAcquisitionDate(EncodeDate(1940, 4, 15));
    d->SetVolume(1.5);
    // Comparing the stream of the whole book also catches a side effect on a property or object
    // that this test does not look at by name.
    const std::string before = WriteComponentStream(*book);
    DeprecFields shown = DeprecFieldsOf(car);
    ASSERT_EQ(shown.acquisitionDate, "40/4/15");
    ReadDeprecFields(car, shown, shown);
    EXPECT_EQ(d->AcquisitionDate(), EncodeDate(1940, 4, 15));
    EXPECT_EQ(WriteComponentStream(*book), before);

    DeprecFields typed = shown;
    // Once the text differs from what was shown it is parsed, and the two-digit year 97 becomes
    // 1997.
    typed.acquisitionDate = "97/12/1";
    ReadDeprecFields(car, typed, shown);
    EXPECT_EQ(d->AcquisitionDate(), EncodeDate(1997, 12, 1));
}

TEST_F(DeprecEntryTest, SmallAmountAssetNamesItsRuleUnlessASummaryIsTyped) {
    struct Case {
        int mode;
        const char* typed;
        const char* stored;
    } cases[] = {
        {dmSmallAmount, "", "措法28条の2"},
        {dmSmallAmount, "ノートPC", "ノートPC"},
        {dmLinear, "", ""},
    };
    // The cases run on one asset, so each starts from the summary the one before it stored. The
    // last thus shows that an emptied summary replaces ノートPC and that dmLinear puts no rule in its
    // place.
    for (const Case& c : cases) {
        DeprecFields shown = DeprecFieldsOf(car);
        DeprecFields typed = shown;
        typed.mode = c.mode;
        typed.summary = sj(c.typed);
        ReadDeprecFields(car, typed, shown);
        EXPECT_EQ(U(d->Summary()), c.stored) << c.mode << " " << c.typed;
    }
}

// The months of an asset bought during the book's year are proposed from its acquisition date,
// a part month counting as whole: on opening over a stored full year, and on reading a new date
// whose months were left as shown. A typed month count, or another year's asset, is kept.
TEST_F(DeprecEntryTest, MonthsProposedFromTheAcquisitionDate) {
    // The proposal is 12 - month + 1: April gives 9, October 3, December 1. It replaces only a
    // stored 12, which is why the 7 months stored for an April purchase stay 7.
    struct Case {
        const char* what;
        int storedTerm;
        int ay, am, ad;     // stored acquisition date
        const char* date;   // typed ("" unchanged)
        const char* months; // typed ("" as shown)
        const char* shownMonths;
        int readMonths;
    } cases[] = {
        {"bought in April, a full year stored", 12, 1998, 4, 15, "", "", "9", 9},
        {"bought on 31 December", 12, 1998, 12, 31, "", "", "1", 1},
        {"a January purchase is a full year", 12, 1998, 1, 20, "", "", "12", 12},
        {"months stored are kept", 7, 1998, 4, 15, "", "", "7", 7},
        {"an earlier year's asset", 12, 1995, 4, 15, "", "", "12", 12},
        {"a new date, months as shown", 12, 1995, 4, 15, "98/10/2", "", "12", 3},
        {"a new date, months typed", 12, 1995, 4, 15, "98/10/2", "5", "12", 5},
        {"a new date of another year", 12, 1998, 1, 1, "97/10/2", "", "12", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both values the proposal depends on are set for each case, so nothing carries over from
        // the case before.
        d->SetDeprecTerm(c.storedTerm);
        d->SetAcquisitionDate(EncodeDate(c.ay, c.am, c.ad));
        const DeprecFields shown = DeprecFieldsOf(car);
        EXPECT_EQ(shown.deprecTerm, c.shownMonths);
        // Starting from the shown text makes an empty column mean "left as shown", which is how
        // ReadDeprecFields tells a typed month count from an untouched one.
        DeprecFields typed = shown;
        if (*c.date)
            typed.acquisitionDate = c.date;
        if (*c.months)
            typed.deprecTerm = c.months;
        // Reading stores the proposal even if nothing was typed: the April case goes in with 12
        // months stored, shows 9 and ends with 9 stored.
        ReadDeprecFields(car, typed, shown);
        EXPECT_EQ(d->DeprecTerm(), c.readMonths);
    }
}

// Fields are stored one at a time in a fixed order with no rollback, so those ahead of the bad one
// keep their new values and those after it keep the old.
TEST_F(DeprecEntryTest, ReadingStoresEachFieldUntilOneFails) {
    DeprecFields shown = DeprecFieldsOf(car);
    DeprecFields typed = shown;
    typed.volume = "3";
    typed.acquisitionDate = "98/5/1";
    typed.acValue = "310,000";
    typed.mode = 1;
    typed.durable = "6";
    // 13 is outside the 1 to 12 that SetDeprecTerm accepts. The five fields set above it are
    // already stored by then; the special amount and ratio below it are never reached.
    typed.deprecTerm = "13";
    typed.specialDeprecValue = "5,000";
    typed.occRatio = "50";
    EXPECT_EQ(Msg([&] { ReadDeprecFields(car, typed, shown); }), "償却期間が間違っています");
    EXPECT_EQ(d->Volume(), 3.0);
    EXPECT_EQ(d->AcquisitionDate(), EncodeDate(1998, 5, 1));
    EXPECT_EQ(d->AcValue(), Yen(310000));
    EXPECT_EQ(d->Mode(), dmExp);
    EXPECT_EQ(d->Durable(), 6);
    EXPECT_EQ(d->DeprecTerm(), 9);
    EXPECT_EQ(d->SpecialDeprecValue(), Currency());
    EXPECT_EQ(d->OccRatio(), 60);

    typed.deprecTerm = "12";
    // The life is read before the months, so the valid 12 typed above is not stored and the term
    // stays 9.
    typed.durable = "x6";
    EXPECT_EQ(Msg([&] { ReadDeprecFields(car, typed, shown); }),
              "'x6' は有効な整数値ではありません");
    EXPECT_EQ(d->DeprecTerm(), 9);

    // The cost comes before the life, so this failure strikes first although durable still holds
    // x6. The 310,000 stored by the first call remains.
    typed.acValue = "abc";
    EXPECT_FALSE(Msg([&] { ReadDeprecFields(car, typed, shown); }).empty());
    EXPECT_EQ(d->AcValue(), Yen(310000));
}

TEST_F(DeprecEntryTest, RatioIsLimitedAndOtherModeTakesTheShownBase) {
    DeprecFields shown = DeprecFieldsOf(car); // base 270,000
    // An out-of-range ratio is not an error here but is brought to the nearer limit: 150 is stored
    // as 100 and -5 as 0.
    for (auto [typedRatio, stored] : {std::pair{"150", 100}, {"-5", 0}, {"75", 75}}) {
        DeprecFields typed = shown;
        typed.occRatio = typedRatio;
        ReadDeprecFields(car, typed, shown);
        EXPECT_EQ(d->OccRatio(), stored) << typedRatio;
    }
    DeprecFields typed = shown;
    // Switching to dmUser keeps the base that was on display, 270,000, as the user's own base, so
    // the figure does not change with the mode.
    typed.mode = dmUser;
    ReadDeprecFields(car, typed, shown);
    EXPECT_EQ(d->Mode(), dmUser);
    EXPECT_EQ(d->UserBaseValue(), Yen(270000));
}

TEST_F(DeprecEntryTest, RatioBelow100PostsThreeNotes) {
    // Taken before recording, because the new slip must get the next number after it.
    const int32_t last = SlipFolder(book)->LastSlipNo();
    TDeprecSlip* slip = RecordDeprec(book, car);
    ASSERT_NE(slip, nullptr);
    EXPECT_EQ(U(slip->Summary()), "減価償却実施");
    EXPECT_EQ(slip->Date(), EncodeDate(1998, 12, 31));
    EXPECT_EQ(slip->SlipNo(), last + 1);
    EXPECT_EQ(slip->Owner(), SlipFolder(book));
    ASSERT_EQ(slip->NoteCount(), 3);
    // The order of the notes is part of the check: with a private share the asset's credit comes
    // first, whereas at ratio 100 the expense debit does.
    struct Note {
        TAcntSubject* subject;
        TDrCr side;
        int64_t yen;
    } expected[] = {{car, dcCreditor, 40500},
                    {S("減価償却費"), dcDebtor, 24300},
                    {S("事業主貸"), dcDebtor, 16200}};
    for (int i = 0; i < 3; ++i) {
        TAllotNote* n = slip->GetNote(i);
        EXPECT_EQ(n->OwnerSubject(), expected[i].subject) << i;
        EXPECT_EQ(n->DrCr(), expected[i].side) << i;
        EXPECT_EQ(n->V(), Yen(expected[i].yen)) << i;
    }
    // Debits and credits cancel: 24,300 + 16,200 - 40,500 = 0.
    EXPECT_EQ(slip->SignedTotal(), Currency());
    EXPECT_EQ(car->Balance(), Yen(259500));
    EXPECT_EQ(d->TotalDeprecValue(), Yen(40500)); // the posting is added back
}

TEST_F(DeprecEntryTest, RatioOf100PostsTwoNotesAndRecordingAgainReplacesTheSlip) {
    d->SetOccRatio(100);
    // An earlier depreciation slip that also holds a note of another subject goes whole.
    TSlip* earlier = Post(&TDeprecSlip::StaticClass(), S("減価償却費"), car, 1000);
    auto* other = new TAllotNote(S("雑費"));
    other->SetSlip(earlier);
    other->SetV(Yen(1));
    // The first call has to remove the hand-made slip and the second has to remove the slip of the
    // first, leaving one.
    RecordDeprec(book, car);
    TDeprecSlip* slip = RecordDeprec(book, car);

    std::vector<TSlip*> slips = DeprecSlips();
    ASSERT_EQ(slips.size(), 1u);
    EXPECT_EQ(slips[0], slip);
    ASSERT_EQ(slip->NoteCount(), 2);
    EXPECT_EQ(slip->GetNote(0)->OwnerSubject(), S("減価償却費"));
    EXPECT_EQ(slip->GetNote(0)->DrCr(), dcDebtor);
    EXPECT_EQ(slip->GetNote(1)->OwnerSubject(), car);
    EXPECT_EQ(slip->GetNote(1)->V(), Yen(40500));
    // The extra note went with its slip; had only the asset's notes been removed, 1 yen would
    // remain on 雑費.
    EXPECT_EQ(S("雑費")->NoteCount(), 0);
    EXPECT_EQ(car->Balance(), Yen(259500));
}

// A posting that took the asset to 0 (here a small asset taken whole) can be recorded again,
// with the same figures.
TEST_F(DeprecEntryTest, AnAssetDepreciatedToZeroRecordsAgain) {
    d->SetMode(dmSmallAmount);
    d->SetAcValue(Yen(299999));
    // The purchase of 300,000 less 1 equals the cost, so taking the cost whole brings the balance
    // to exactly 0. The nine-month term does not reduce it.
    car->SetCarriedValue(Yen(-1)); // a value of 299,999 before depreciation
    d->SetOccRatio(100);
    RecordDeprec(book, car);
    EXPECT_EQ(car->Balance(), Currency());
    // The balance is now 0, which alone would count as nothing to depreciate. Adding back the
    // earlier credit restores 299,999 and lets the recording go through.
    TDeprecSlip* again = RecordDeprec(book, car);
    EXPECT_EQ(DeprecSlips(), std::vector<TSlip*>{again});
    EXPECT_EQ(again->GetNote(1)->V(), Yen(299999));
    EXPECT_EQ(car->Balance(), Currency());
}

TEST_F(DeprecEntryTest, FailedRecordingLeavesTheBookExactlyAsItWas) {
    RecordDeprec(book, car); // an earlier posting that must survive
    // The changes capture by reference and reach book, car and d through the fixture, so after
    // SetUp they act on the new book. The second case shows that 事業主貸 is required even at ratio
    // 100, where no note would be posted to it.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* message; // empty: any message
    } cases[] = {
        {"life below 2", [&] { d->SetDurable(1); }, ""},
        {"no 事業主貸, ratio 100",
         [&] {
             d->SetOccRatio(100);
             S("事業主貸")->SetSubjectName(sj("店主貸"));
         },
         "減価償却費または事業主貸科目がありません"},
        {"no 減価償却費", [&] { S("減価償却費")->SetSubjectName(sj("償却費")); },
         "減価償却費または事業主貸科目がありません"},
        {"value before depreciation 0", [&] { car->SetCarriedValue(Yen(-300000)); },
         "償却前の価額が０円です．期首残高または取得時の取引を入力して下さい"},
    };
    for (const Case& c : cases) {
        c.change();
        // Taken after the change, since the change itself alters the book and only the effect of
        // RecordDeprec is under test.
        const std::string before = WriteComponentStream(*book);
        std::string message = Msg([&] { RecordDeprec(book, car); });
        EXPECT_FALSE(message.empty()) << c.what;
        if (*c.message) {
            EXPECT_EQ(message, c.message) << c.what;
        }
        EXPECT_EQ(WriteComponentStream(*book), before) << c.what;
        EXPECT_EQ(DeprecSlips().size(), 1u) << c.what;
        // Starts the next case from a fresh book with one recorded slip, so that changes do not
        // add up from case to case.
        SetUp();
        RecordDeprec(book, car);
    }
}

} // namespace
} // namespace zf
