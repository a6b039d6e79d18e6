// 訂正削除履歴: a hand-worked 2027 book whose slips are entered, one corrected and one deleted
// through the edit layer; the record's entries, its bytes, what its reader detects, the rows shown
// and the gate of the 75万円 deduction.
#include "model/CorrectionRecord.h"
#include "edit/BookNotice.h"
#include "edit/BookYearCommand.h"
#include "edit/CarryForward.h"
#include "edit/DeductionChoice.h"
#include "edit/HouseholdShare.h"
#include "edit/ImportSlips.h"
#include "edit/SlipLines.h"
#include "edit/SubjectCommands.h"
#include "model/DefaultBook.h"
#include "model/TaxClass.h"
#include "platform/DateTime.h"
#include "platform/Sjis.h"
#include "report/History.h"
#include "storage/BookStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zf {
namespace {

std::string U(const std::string& s) {
    return SjisToUtf8(s);
}

// Binary mode keeps the bytes as they are, which the byte-for-byte comparisons need. A missing
// file gives an empty string and no error, so callers must check for that.
std::string ReadData(const std::string& name) {
    std::ifstream in(std::string(ZANFLOR_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The clock is replaced by fixed times, because entry times, the record's times and the late marks
// all depend on it and are compared exactly.
class CorrectionRecordTest : public ::testing::Test {
protected:
    // The clock is set before the book is made and before a slip is entered, so that everything
    // entered without a further call to At carries 10 March 2027, 10:00.
    void SetUp() override {
        At(2027, 3, 10, 10 * 3600);
        book = NewDefaultBook(2027);
        CurrentBook = book;
        yes = [](const std::string&) { return true; };
    }
    // Empty providers take the fixed clock away again; otherwise the tests that run later in the
    // same process would still see its date.
    void TearDown() override {
        SetTodayProvider({});
        SetTimeOfDayProvider({});
    }
    // Seconds count from midnight, so 15 * 3600 + 30 * 60 is 15:30. The lambdas copy their values,
    // because they are called long after this function has returned.
    static void At(int y, int m, int d, int seconds) {
        const TDateTime day = EncodeDate(y, m, d);
        SetTodayProvider([day] { return day; });
        SetTimeOfDayProvider([seconds] { return seconds; });
    }
    // Goes through SaveSlipLines as the editor does, so the entry time and the record are kept up.
    // A null slip enters a new one, while an existing one is corrected in place. Amounts are given
    // as text with separators.
    TSlip* Enter(TSlip* edited, const char* date, const char* summary, const char* debit,
                 const char* amount, const char* credit) {
        SlipInput in;
        in.date = date;
        in.summary = sj(summary);
        in.lines[0] = {sj(debit), amount, sj(credit)};
        return SaveSlipLines(book, edited, in, yes);
    }
    // Looks in the current value of book, so it keeps working after a test has pointed book at a
    // newly read one.
    TSlip* Slip(int32_t no) { return FindSlipByNo(SlipFolder(book), no); }
    // Three slips on 10 March; on 20 April slip 2's amount corrected and slip 3 deleted.
    void HandWorked() {
        Enter(nullptr, "1/5", "売上", "現金", "10,000", "売上");
        Enter(nullptr, "1/10", "文具", "消耗品費", "3,000", "現金");
        Enter(nullptr, "3/1", "切手", "通信費", "840", "現金");
        At(2027, 4, 20, 15 * 3600 + 30 * 60);
        Enter(Slip(2), "1/10", "文具", "消耗品費", "3,300", "現金");
        // The record is kept at the moment it holds the correction but not yet the deletion. A
        // later test uses it to imitate a record whose last entry was cut off.
        afterCorrection = book->CorrectionRecord();
        // One note is enough to name the slip: the whole slip goes, not just that line.
        DeleteEntrySlips({Slip(3)->GetNote(0)});
    }
    // Reads the record anew at each call and checks it against the book's present slips, so it
    // also shows changes made to the slips alone.
    std::vector<std::string> Problems() {
        std::vector<std::string> out;
        for (const std::string& p : ReadRecord(book).problems)
            out.push_back(U(p));
        return out;
    }

    TAccountBook* book = nullptr;
    SlipQuestion yes;
    std::string afterCorrection;
};

TEST_F(CorrectionRecordTest, ACorrectionAndADeletionAreRecordedWithTheirContent) {
    int heard = 0;
    const int id = AddBookListener([&](BookChange what) { heard += what == BookChange::Contents; });
    HandWorked();
    // The listener holds a reference to a local variable, so it has to be removed before the test
    // ends.
    RemoveBookListener(id);
    EXPECT_EQ(heard, 5); // three entries, a correction, a deletion: each announced once

    // A TDateTime counts in days, so 10:00 is the fraction 10/24; the 15:30 of the correction is
    // 15.5/24 in the same way.
    const int32_t entered = int32_t(EnteredFromDateTime(EncodeDate(2027, 3, 10) + 10.0 / 24));
    EXPECT_EQ(Slip(1)->Entered(), entered);
    EXPECT_EQ(Slip(2)->Entered(), entered); // a correction keeps the entry time

    const RecordReading r = ReadRecord(book);
    EXPECT_TRUE(r.Sound());
    ASSERT_EQ(r.entries.size(), 2u);
    const RecordEntry& corrected = r.entries[0];
    EXPECT_EQ(corrected.kind, RecordKind::Corrected);
    EXPECT_EQ(corrected.slipNo, 2);
    EXPECT_EQ(corrected.madeAt, EncodeDate(2027, 4, 20) + (15.5 / 24));
    // Asserted because both contents are read through just below, and either can be absent: a
    // deletion has nothing after it.
    ASSERT_TRUE(corrected.before && corrected.after);
    EXPECT_EQ(corrected.before->lines[0].units, Currency::FromYen(3000).units);
    // The two amounts, 3,000 and 3,300, must both survive in the record, since the slip itself
    // keeps only the later one.
    EXPECT_EQ(corrected.after->lines[0].units, Currency::FromYen(3300).units);
    EXPECT_EQ(U(corrected.after->lines[0].subject), "消耗品費");
    EXPECT_EQ(corrected.after->date, EncodeDate(2027, 1, 10));
    const RecordEntry& deleted = r.entries[1];
    EXPECT_EQ(deleted.kind, RecordKind::Deleted);
    EXPECT_EQ(deleted.slipNo, 3);
    EXPECT_FALSE(deleted.after);
    ASSERT_TRUE(deleted.before);
    EXPECT_EQ(U(deleted.before->summary), "切手");
    EXPECT_EQ(corrected.previous, RecordHash{}); // the first entry
    EXPECT_NE(deleted.previous, RecordHash{});

    // Saved and read again, the record and the entry times are the same and agree.
    const std::string bytes = WriteResourceStream(*book);
    // Copied out before the book is replaced, so the comparison doesn't depend on the old book.
    const std::string record = book->CorrectionRecord();
    TAccountBook* again = ReplaceCurrentBook();
    ReadResourceStream(bytes, *again);
    EXPECT_EQ(again->CorrectionRecord(), record);
    // Problems() reads the member, so it has to point at the book just read before the check means
    // anything.
    book = again;
    EXPECT_EQ(Problems(), std::vector<std::string>{});
    EXPECT_EQ(FindSlipByNo(SlipFolder(again), 1)->Entered(), entered);
    EXPECT_EQ(WriteResourceStream(*again), bytes);

    // The carry into the next year starts a new record.
    const std::string carried = CarryForwardStream(again);
    TAccountBook* next = ReplaceCurrentBook();
    ReadResourceStream(carried, *next);
    EXPECT_EQ(next->CorrectionRecord(), "");
    // The carried book has become the current one, so the saved bytes are read once more to leave
    // book on the hand-worked year.
    ReadResourceStream(bytes, *ReplaceCurrentBook());
    book = CurrentBook;

    // The CLI's fixture is this book (ZANFLOR_UPDATE_GOLDEN=1 writes it again).
    if (std::getenv("ZANFLOR_UPDATE_GOLDEN"))
        std::ofstream(std::string(ZANFLOR_TEST_DATA) + "/cli/history.dfm", std::ios::binary)
            << bytes;
}

TEST_F(CorrectionRecordTest, TheRowsShowEveryEntryInOrderAndMarkLateOnes) {
    HandWorked();
    std::vector<std::string> shown;
    // Three entries, two rows for the correction and one for the deletion make six rows. An entry
    // has no side, which leaves two spaces after 入力. Slip 2's entry row still shows 3,000 although
    // the slip now holds 3,300, and the deleted slip 3 keeps its entry row, so neither can come
    // from the present slips alone.
    for (const HistoryRow& r : HistoryRows(book))
        shown.push_back(U(r.madeAtText + " " + r.kind + " " + r.side + " ") +
                        std::to_string(r.slipNo) + (r.late ? " late " : " ") + U(r.content));
    // Slip 1, dated 5 January, was entered on 10 March and is late; slip 2, dated 10 January,
    // falls on the last day allowed and isn't. The 20 April correction of slip 2 is late, while
    // the deletion of slip 3 is within two months of 1 March.
    EXPECT_EQ(
        shown,
        (std::vector<std::string>{
            "2027/03/10 10:00:00 入力  1 late 2027/01/05 売上 借方 現金 10,000 / 貸方 売上 10,000",
            "2027/03/10 10:00:00 入力  2 2027/01/10 文具 借方 消耗品費 3,000 / 貸方 現金 3,000",
            "2027/03/10 10:00:00 入力  3 2027/03/01 切手 借方 通信費 840 / 貸方 現金 840",
            "2027/04/20 15:30:00 訂正 前 2 late 2027/01/10 文具 借方 消耗品費 3,000 / 貸方 現金 "
            "3,000",
            "2027/04/20 15:30:00 訂正 後 2 late 2027/01/10 文具 借方 消耗品費 3,300 / 貸方 現金 "
            "3,300",
            "2027/04/20 15:30:00 削除 前 3 2027/03/01 切手 借方 通信費 840 / 貸方 現金 840",
        }));
    HistoryFilter onlyTwo;
    onlyTwo.slipNo = 2;
    EXPECT_EQ(HistoryRows(book, onlyTwo).size(), 3u);
    HistoryFilter march; // by the slip's date: slip 3, entered and deleted
    march.from = EncodeDate(2027, 3, 1);
    march.to = EncodeDate(2027, 3, 31);
    // The filter goes by the date on the slip: all three slips were entered in March, but only
    // slip 3 is dated in it.
    EXPECT_EQ(HistoryRows(book, march).size(), 2u);
}

TEST_F(CorrectionRecordTest, AChangeOutsideTheRecordIsDetected) {
    HandWorked();
    // The cases start from this copy and not from the book's own record, so each one spoils a
    // whole record in a single place.
    const std::string good = book->CorrectionRecord();
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* problem;
    };
    const Case cases[] = {
        {"a changed byte in an entry's content",
         [&] {
             // Flipping one bit leaves the length alone, so only a check of the content can notice
             // it.
             std::string b = good;
             b[20] ^= 1;
             book->SetCorrectionRecord(b);
         },
         "訂正削除履歴の1番目の記録が書き換えられています"},
        {"a changed byte in the second entry's previous hash",
         [&] {
             std::string b = good;
             b[b.size() - 40] ^= 1;
             book->SetCorrectionRecord(b);
         },
         "訂正削除履歴の2番目の記録が書き換えられています"},
        {"a tail cut inside an entry",
         [&] { book->SetCorrectionRecord(good.substr(0, good.size() - 10)); },
         "訂正削除履歴の終わりが欠けています"},
        {"a whole last entry cut, the count kept",
         [&] {
             // The shorter record gets the entry count of the longer one. It then holds one
             // complete entry but announces two, and the reader has to find the loss from the
             // count, since no entry is broken off.
             std::string b = afterCorrection;
             b.replace(5, 4, good.substr(5, 4));
             book->SetCorrectionRecord(b);
         },
         "訂正削除履歴の終わりが欠けています"},
        {"a corrected slip changed outside the record",
         [&] { Slip(2)->GetNote(0)->SetV(Currency::FromYen(3000)); },
         "伝票 No.2 が訂正削除履歴の最後の記録と違います"},
        {"a corrected slip's summary changed outside the record",
         [&] { Slip(2)->SetSummary(sj("文房具")); },
         "伝票 No.2 が訂正削除履歴の最後の記録と違います"},
        {"a corrected slip deleted outside the record", [&] { Slip(2)->Delete(); },
         "伝票 No.2 が記録なしに帳簿から消えています"},
    };
    for (const Case& c : cases) {
        // Each case begins with a sound book. The state is saved before the change and read into a
        // new book afterwards, and the last check proves that the damage didn't carry over. The
        // lambdas look book up when they run, so they act on the newest one.
        const std::string before = WriteResourceStream(*book);
        c.change();
        // Exactly one message is expected, so a single change must not set off a string of further
        // complaints.
        EXPECT_EQ(Problems(), std::vector<std::string>{c.problem}) << c.what;
        ReadResourceStream(before, *ReplaceCurrentBook());
        book = CurrentBook;
        EXPECT_TRUE(ReadRecord(book).Sound()) << c.what;
    }
}

TEST_F(CorrectionRecordTest, AnOlderBookResavesByteIdenticalUntilSomethingIsRecorded) {
    for (const char* name : {"cli/books.dfm", "cli/statements.dfm"}) {
        const std::string older = ReadData(name);
        ASSERT_FALSE(older.empty());
        TAccountBook* read = ReplaceCurrentBook();
        ReadResourceStream(older, *read);
        EXPECT_TRUE(ReadRecord(read).Sound());
        EXPECT_EQ(WriteResourceStream(*read), older) << name;
        // A command that changes nothing of a slip records nothing.
        SetBookYear(read, read->Year());
        EXPECT_EQ(WriteResourceStream(*read), older) << name;
    }
}

// Every command of the edit layer that changes a slip: afterwards the record holds the change
// (or the slip its entry time) and agrees with the book.
TEST_F(CorrectionRecordTest, EveryCommandThatChangesASlipReachesTheRecord) {
    // Entering a slip adds nothing to the entries but only stamps the slip, so the expected list
    // starts empty.
    Enter(nullptr, "1/5", "売上", "現金", "10,000", "売上");
    Enter(nullptr, "1/6", "売上", "普通預金", "5,000", "売上");
    Enter(nullptr, "1/7", "文具", "消耗品費", "500", "現金");
    auto kinds = [&] {
        std::vector<RecordKind> out;
        for (const RecordEntry& e : ReadRecord(book).entries)
            out.push_back(e.kind);
        return out;
    };
    using K = RecordKind;
    // The steps run in this order on one book, and each builds on what the earlier ones left;
    // moving one changes the numbers and kinds that follow. The empty lists are for commands that
    // stamp new slips or touch none.
    struct Step {
        const char* command;
        std::function<void()> run;
        std::vector<RecordKind> added;
    };
    // Looked up once, because RenameSubject later takes the name 現金 away while the pointer stays
    // good.
    TAcntSubject* cash = FindSubject(Ledger(book), sj("現金"));
    TAcntSubject* bank = FindSubject(Ledger(book), sj("普通預金"));
    const Step steps[] = {
        {"StoreImportedSlips",
         [&] {
             StoreImportedSlips(book, {{EncodeDate(2027, 1, 8), sj("振込"), bank, cash,
                                        Currency::FromYen(2000), ""}});
             EXPECT_NE(Slip(4)->Entered(), 0);
         },
         {}},
        {"UndoLastImport", [&] { EXPECT_EQ(UndoLastImport(book).removed, 1); }, {K::Deleted}},
        {"RecordHouseholdTransfers (a new transfer)",
         [&] {
             SetBusinessShareText(book, FindSubject(Ledger(book), sj("消耗品費")), sj("60"));
             EXPECT_EQ(RecordHouseholdTransfers(book).added, 1);
             // The transfer is slip 5 although the import of slip 4 was undone, so a number that
             // has been used isn't given out again.
             EXPECT_NE(Slip(5)->Entered(), 0);
         },
         {}},
        {"RecordHouseholdTransfers (the transfer updated)",
         [&] {
             SetBusinessShareText(book, FindSubject(Ledger(book), sj("消耗品費")), sj("50"));
             EXPECT_EQ(RecordHouseholdTransfers(book).updated, 1);
         },
         {K::Corrected}},
        {"RecordHouseholdTransfers (the transfer removed)",
         [&] {
             SetBusinessShareText(book, FindSubject(Ledger(book), sj("消耗品費")), sj("100"));
             EXPECT_EQ(RecordHouseholdTransfers(book).removed, 1);
         },
         {K::Deleted}},
        {"SaveSlipLines (edit)",
         [&] { Enter(Slip(1), "1/5", "売上", "現金", "11,000", "売上"); },
         {K::Corrected}},
        {"SaveSlipLines (a line's 消費税 class only)",
         [&] {
             // Everything but the class repeats the step before, so the entry can only come from
             // the class. The single editor line is recorded as two, the debit at 0 and the credit
             // on 売上 at 1, where the class is found.
             SlipInput in;
             in.date = "1/5";
             in.summary = sj("売上");
             in.lines[0] = {sj("現金"), "11,000", sj("売上"), "", LineClassTexts().at(1)};
             SaveSlipLines(book, Slip(1), in, yes);
             // Taken as a copy, because the reading it comes from is a temporary that is gone
             // after this line.
             const RecordEntry last = ReadRecord(book).entries.back();
             EXPECT_EQ(last.before->lines[1].taxClass, 0);
             EXPECT_EQ(last.after->lines[1].taxClass, uint8_t(TaxClass::Sales8));
             EXPECT_NE(HistoryContentText(*last.after).find(sj("（")), std::string::npos);
         },
         {K::Corrected}},
        {"DropRowsOnSubject",
         [&] { DropRowsOnSubject(bank, cash, {Slip(2)->GetNote(0)}); },
         {K::Corrected}},
        {"RenameSubject", [&] { RenameSubject(cash, sj("手元現金")); }, {K::Renamed}},
        {"SetBookYear", [&] { SetBookYear(book, 2028); }, {K::Redated, K::Redated, K::Redated}},
        {"DeleteEntrySlips", [&] { DeleteEntrySlips({Slip(3)->GetNote(0)}); }, {K::Deleted}},
        {"DeleteSubject (nothing of a slip)",
         [&] { DeleteSubject(FindSubject(Ledger(book), sj("雑費"))); },
         {}},
        {"DeleteSubject",
         [&] { DeleteSubject(FindSubject(Ledger(book), sj("売上"))); },
         {K::Deleted, K::Deleted}},
    };
    // The whole list is compared after each step, so an entry too many shows at the command that
    // made it. Problems() covers the other side, a slip changed without an entry. A rename gives
    // one entry however many slips use the subject, whereas a new year gives one for each of the
    // three slips.
    std::vector<RecordKind> expected;
    for (const Step& s : steps) {
        s.run();
        expected.insert(expected.end(), s.added.begin(), s.added.end());
        EXPECT_EQ(kinds(), expected) << s.command;
        EXPECT_EQ(Problems(), std::vector<std::string>{}) << s.command;
    }
    // Slips 1 and 2 were the last ones left and both credit 売上, so deleting that subject takes
    // them along and empties the book.
    EXPECT_EQ(SlipFolder(book)->SlipCount(), 0);
}

TEST_F(CorrectionRecordTest, TheDeductionGateNeedsTheRecordToCoverTheWholeYear) {
    std::string why;
    Enter(nullptr, "4/1", "売上", "現金", "10,000", "売上");
    EXPECT_TRUE(RecordCoversYear(book, &why));
    // A slip of January entered by an older version: the record starts mid-year.
    TSlip* older = NewSlip(nullptr, FindSubject(Ledger(book), sj("消耗品費")),
                           FindSubject(Ledger(book), sj("現金")), Currency::FromYen(100));
    // Put straight into the folder without SaveSlipLines, so the slip gets no entry time; that is
    // how the gate tells it from a recorded one.
    older->SetDate(EncodeDate(2027, 1, 20));
    SlipFolder(book)->InsertSlip(older);
    EXPECT_FALSE(ElectronicBooksHeld(book, &why));
    EXPECT_EQ(
        U(why),
        "1件の伝票が訂正削除履歴の始まる前に入力されています（年の途中から記録された帳簿です）");
    try {
        ChooseDeduction(book, DeductionChoice::Electronic);
        ADD_FAILURE() << "750,000 chosen for a record that starts mid-year";
    } catch (const Exception& e) {
        EXPECT_EQ(U(e.Message()), "750,000円は選べません：" + U(why));
    }
    // The refusal comes before anything is stored, so the choice stays as it was.
    EXPECT_EQ(book->BlueDeduction(), 0);
    EXPECT_EQ(U(DeductionNote(DeductionOf(book))),
              "青色申告特別控除額 100,000円（紙の決算書，期限後の申告または簡易な記帳）："
              "控除額が選ばれていません．e-Taxなら650,000円まで控除できます");
    book->SetYear(2026); // before 2027 the highest amount asks for e-Tax or the books
    EXPECT_TRUE(ElectronicBooksHeld(book));
    book->SetYear(2027);
    // This slip had no entry time and the record never mentioned it, so its removal leaves nothing
    // to disagree and the year is covered again.
    older->Delete();
    EXPECT_TRUE(ElectronicBooksHeld(book, &why));
    ChooseDeduction(book, DeductionChoice::Electronic);
    EXPECT_EQ(DeductionOf(book).cap, Currency::FromYen(750000));
    // A record that disagrees with the slips covers nothing.
    Enter(Slip(1), "4/1", "売上", "現金", "12,000", "売上");
    // The correction just before gives the record a last content for slip 1, and this direct
    // change makes the slip differ from it.
    Slip(1)->SetSummary(sj("変更"));
    EXPECT_FALSE(RecordCoversYear(book, &why));
    EXPECT_EQ(U(why), "訂正削除履歴と帳簿が合いません");
}

TEST(LateEntry, TwoMonthsAfterTheSlipsDateCountingTheMonthsEnd) {
    struct Case {
        int m, d, madeM, madeD;
        bool late;
    } cases[] = {
        {1, 5, 3, 5, false}, {1, 5, 3, 6, true}, {12, 31, 2, 28, false}, {12, 31, 3, 1, true}};
    for (const Case& c : cases) {
        // A month smaller than the slip's belongs to the next year: a slip of 31 December entered
        // in February is entered in 2028.
        const int madeYear = c.madeM < c.m ? 2028 : 2027;
        // The added half day is noon, so the hours of the last day still count as in time: 5
        // January allows all of 5 March and not the 6th. Two months after 31 December there is no
        // 31st, so the term ends with February and 1 March is late.
        EXPECT_EQ(
            IsLateEntry(EncodeDate(2027, c.m, c.d), EncodeDate(madeYear, c.madeM, c.madeD) + 0.5),
            c.late)
            << c.m << "/" << c.d;
    }
}

} // namespace
} // namespace zf
