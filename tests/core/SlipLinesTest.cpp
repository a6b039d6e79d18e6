// The slip editor's grid turned into slips and slips turned back into grid texts, on the default
// book.
#include "edit/SlipLines.h"
#include "model/TaxClass.h"

#include "model/Costs.h"
#include "model/DefaultBook.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include "../LongSlip.h"
#include "DefaultBookFixture.h"

#include <tuple>
#include <vector>

namespace zf {
namespace {

// One grid row as the tests write it, with the amount between the debit and the credit subject. It
// has no place for the line classes, so a test that needs one sets it on the finished grid.
struct Line {
    const char* debit;
    const char* amount;
    const char* credit;
};

// Fills the rows from index 0 in the order given and converts each text with sj on the way. Rows
// past the list stay as SlipGrid constructs them, so Grid({}) is the empty grid. The caller must
// pass no more lines than the grid has rows.
SlipGrid Grid(std::initializer_list<Line> lines) {
    SlipGrid grid;
    size_t i = 0;
    for (const Line& l : lines)
        grid[i++] = {sj(l.debit), sj(l.amount), sj(l.credit)};
    return grid;
}

// What the tests compare of a posted note: subject name, side and whole yen. The subject is a
// borrowed pointer, so a table entry can simply name a literal.
struct Note {
    const char* subject;
    TDrCr side;
    int64_t yen;
    // Wrapping one side in std::string makes this compare the characters; two bare pointers would
    // be compared by address, and equal names in different places would differ.
    bool operator==(const Note& o) const {
        return std::string(subject) == o.subject && side == o.side && yen == o.yen;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Note.
// A failed comparison then prints a note like "現金 Dr 1000" instead of its raw bytes.
void PrintTo(const Note& n, std::ostream* os) {
    *os << n.subject << (n.side == dcDebtor ? " Dr " : " Cr ") << n.yen;
}

// Lists the notes in the slip's own order, so an expectation compared with this also fixes the
// order in which a save attaches them. TruncYen drops fractions of a yen, which means two amounts
// differing only below one yen look equal here.
std::vector<Note> NotesOf(const TSlip* slip) {
    std::vector<Note> out;
    static std::vector<std::string> names; // keeps the texts the notes point at
    for (int i = 0; i < slip->NoteCount(); ++i) {
        const TAllotNote* n = slip->GetNote(i);
        names.push_back(SjisToUtf8(n->OwnerSubject()->SubjectName()));
        out.push_back({names.back().c_str(), n->DrCr(), n->V().TruncYen()});
    }
    return out;
}

// Walks the subject tree: a child that is a note counts 1, any other child is a subject to descend
// into. Counting from the ledger, not from a slip, also catches a note that a refused save left
// hanging on a subject without belonging to a stored slip.
int CountNotes(const TAcntSubject* s) {
    int n = 0;
    for (const TAcntSubject* c : s->Children())
        n += As<TAllotNote>(c) ? 1 : CountNotes(c);
    return n;
}

class SlipLinesTest : public test::TodayFixedFixture {
protected:
    // Builds a one-debit, one-credit slip directly with NewSlip and InsertSlip, without going
    // through SaveSlipLines, so that a test can start from an existing slip. Its date, March 5,
    // differs from Save's default of 4/1.
    TSlip* Post(const char* debit, const char* credit, int64_t yen) {
        TSlip* slip = NewSlip(nullptr, S(debit), S(credit), Currency::FromYen(yen));
        slip->SetDate(EncodeDate(1998, 3, 5));
        folder->InsertSlip(slip);
        return slip;
    }
    // Saves with the questions answered in turn; records the questions asked.
    TSlip* Save(const SlipGrid& grid, TSlip* edited = nullptr, std::vector<bool> answers = {},
                bool byCode = false, const char* date = "4/1") {
        SlipInput in;
        in.date = sj(date);
        in.summary = sj("摘要");
        in.lines = grid;
        in.byCode = byCode;
        // The answers are captured by value, while the questions go into the fixture's list. The
        // size is read after the push, so the first question takes answers[0]. A question beyond
        // the list is answered No: with {true}, the first gets Yes and the second gets No.
        return SaveSlipLines(book, edited, in, [this, answers](const std::string& q) {
            asked.push_back(SjisToUtf8(q));
            return asked.size() <= answers.size() && answers[asked.size() - 1];
        });
    }

    // Grows over all Save calls of a test, and its length picks the next answer. A test that saves
    // repeatedly has to clear it if the answers are to start from the first again.
    std::vector<std::string> asked;
};

const char* const kQuestion = "金額が正の値になっていません．このまま続行しますか？";

// All cases run on one book, and the slips saved by earlier cases stay in it. The checks therefore
// compare with counts taken just before each case and not with fixed numbers.
TEST_F(SlipLinesTest, GridsBecomeNotesOrAreRefusedLeavingTheBookUnchanged) {
    // A null message means the grid must be saved and notes is compared; otherwise the save must
    // throw with exactly that message and notes is ignored.
    struct Case {
        const char* what;
        SlipGrid grid;
        bool byCode;
        std::vector<bool> answers; // to the positivity question, in turn
        // Checked for refused grids too, which fixes the order of the checks: a lone debit of 100
        // raises the question first and fails on the unequal sums only after a Yes, whereas 100
        // against 90 fails without any question.
        int questions;
        // Expected with debits first, and with a subject entered twice on one side as a single
        // note. A marker receives what its side lacks: with 1,000 on the debit side and 600 on the
        // credit side it stands for 400. If both the 600 and the marker belong to 売上, the two
        // merge into one note of 1000.
        std::vector<Note> notes; // when saved
        const char* message;     // when refused
    };
    // clang-format off
    const Case cases[] = {
        {"one line", Grid({{"現金", "1,000", "売上"}}), false, {}, 0,
         {{"現金", dcDebtor, 1000}, {"売上", dcCreditor, 1000}}, nullptr},
        {"two lines: debit notes first",
         Grid({{"現金", "100", "売上"}, {"普通預金", "50", "借入金"}}), false, {}, 0,
         {{"現金", dcDebtor, 100}, {"普通預金", dcDebtor, 50}, {"売上", dcCreditor, 100},
          {"借入金", dcCreditor, 50}},
         nullptr},
        {"remainder on the credit side",
         Grid({{"現金", "1,000", ""}, {"", "600", "売上"}, {"", " - ", "借入金"}}), false, {}, 0,
         {{"現金", dcDebtor, 1000}, {"売上", dcCreditor, 600}, {"借入金", dcCreditor, 400}},
         nullptr},
        {"remainder on the debit side, a yen sign after the marker",
         Grid({{"現金", "-¥", ""}, {"", "300", "売上"}, {"", "200", "借入金"}}), false, {}, 0,
         {{"現金", dcDebtor, 500}, {"売上", dcCreditor, 300}, {"借入金", dcCreditor, 200}},
         nullptr},
        {"a plus sign is a marker too", Grid({{"現金", "700", ""}, {"", "+", "売上"}}), false, {},
         0, {{"現金", dcDebtor, 700}, {"売上", dcCreditor, 700}}, nullptr},
        {"marker on a line with both subjects", Grid({{"現金", "-", "売上"}}), false, {}, 0, {},
         "- 指定は１科目だけにして下さい"},
        {"two markers", Grid({{"現金", "-", ""}, {"", "-", "売上"}}), false, {}, 0, {},
         "- 指定は１科目だけにして下さい"},
        {"remainder of 0 saved after Yes",
         Grid({{"現金", "500", ""}, {"", "500", "売上"}, {"", "-", "借入金"}}), false, {true}, 1,
         {{"現金", dcDebtor, 500}, {"売上", dcCreditor, 500}, {"借入金", dcCreditor, 0}},
         nullptr},
        {"negative remainder refused after No",
         Grid({{"現金", "500", ""}, {"", "800", "売上"}, {"", "-", "借入金"}}), false, {false}, 1,
         {}, "金額を正しく設定して下さい"},
        {"empty grid: the question first, then too few notes", Grid({}), false, {true}, 1, {},
         "科目が不足しています"},
        {"one debit note only", Grid({{"現金", "100", ""}}), false, {true}, 1, {},
         "貸方と借方の合計が違います"},
        {"sums differ", Grid({{"現金", "100", ""}, {"", "90", "売上"}}), false, {}, 0, {},
         "貸方と借方の合計が違います"},
        {"same subject on both sides", Grid({{"現金", "100", "現金"}}), false, {}, 0, {},
         "同一科目が借方と貸方の両方にあります"},
        {"家事按分: one subject on one side twice is one note of the sum",
         Grid({{"事業主貸", "3,000", "地代家賃"}, {"事業主貸", "500", "通信費"}}), false, {}, 0,
         {{"事業主貸", dcDebtor, 3500}, {"地代家賃", dcCreditor, 3000}, {"通信費", dcCreditor, 500}},
         nullptr},
        {"merged on the credit side, apart, with the remainder among them",
         Grid({{"", "-", "売上"}, {"現金", "1,000", ""}, {"", "600", "売上"}}), false, {}, 0,
         {{"現金", dcDebtor, 1000}, {"売上", dcCreditor, 1000}}, nullptr},
        {"merged, then on both sides",
         Grid({{"現金", "100", ""}, {"現金", "100", ""}, {"", "200", "現金"}}), false, {}, 0, {},
         "同一科目が借方と貸方の両方にあります"},
        {"unknown name", Grid({{"現金", "100", "売上"}, {"", "", "現金預金"}}), false, {}, 0, {},
         "科目名[現金預金]の科目が見つかりません"},
        {"codes", Grid({{"101", "2,500", "501"}}), true, {}, 0,
         {{"現金", dcDebtor, 2500}, {"売上", dcCreditor, 2500}}, nullptr},
        {"names in code mode", Grid({{"現金", "100", "売上"}}), true, {}, 0, {},
         "科目コード[現金]の科目が見つかりません"},
        {"the subject is looked up before the amount is read", Grid({{"謎", "abc", "売上"}}),
         false, {}, 0, {}, "科目名[謎]の科目が見つかりません"},
        {"full-width figures and separators",
         Grid({{"現金", "１，５００", ""}, {"", "－", "売上"}}), false, {}, 0,
         {{"現金", dcDebtor, 1500}, {"売上", dcCreditor, 1500}}, nullptr},
        {"the input method's long vowel mark is a marker",
         Grid({{"", "ー", "現金"}, {"売上", "８００", ""}}), false, {}, 0,
         {{"売上", dcDebtor, 800}, {"現金", dcCreditor, 800}}, nullptr},
        {"unreadable amount", Grid({{"現金", "100", ""}, {"", "abc", "売上"}}), false, {}, 0, {},
         "2行目の金額「abc」は数値として読めません"},
        {"empty amount", Grid({{"現金", "", "売上"}}), false, {}, 0, {},
         "1行目の金額が入力されていません"},
        {"two minus signs are no marker", Grid({{"現金", "--", "売上"}}), false, {}, 0, {},
         "1行目の金額「--」は数値として読めません"},
        {"amount beyond the money range",
         Grid({{"現金", "922,337,203,685,478", "売上"}}), false, {}, 0, {},
         "1行目の金額「922,337,203,685,478」は大きすぎます（扱える金額は ±922,337,203,685,477 円まで）"},
        {"sum beyond the money range",
         Grid({{"現金", "900000000000000", ""}, {"普通預金", "900000000000000", ""}}), false, {},
         0, {}, "算術演算でオーバーフローしました"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the answers of this case would be looked up behind the questions of the
        // previous one, and the count below would include them.
        asked.clear();
        const int notesBefore = CountNotes(Ledger(book));
        const int slipsBefore = folder->SlipCount();
        const int32_t lastBefore = folder->LastSlipNo();
        if (c.message) {
            try {
                Save(c.grid, nullptr, c.answers, c.byCode);
                // Reached only when no exception came. It records a failure without throwing, so
                // the checks after the try block still run.
                ADD_FAILURE() << "saved";
            } catch (const Exception& e) {
                EXPECT_EQ(SjisToUtf8(e.Message()), c.message);
            }
            EXPECT_EQ(CountNotes(Ledger(book)), notesBefore);
            EXPECT_EQ(folder->SlipCount(), slipsBefore);
            // A refused save must not use up a slip number either, or the next saved slip would
            // leave a gap.
            EXPECT_EQ(folder->LastSlipNo(), lastBefore);
        } else {
            TSlip* slip = Save(c.grid, nullptr, c.answers, c.byCode);
            EXPECT_EQ(NotesOf(slip), c.notes);
            EXPECT_EQ(slip->Owner(), folder);
            EXPECT_EQ(slip->SlipNo(), lastBefore + 1);
            EXPECT_EQ(slip->ClassName(), "TSlip");
            // The entered text 4/1 has no year, so the year 1998 has to be supplied by the save.
            EXPECT_EQ(slip->Date(), EncodeDate(1998, 4, 1));
            EXPECT_EQ(SjisToUtf8(slip->Summary()), "摘要");
        }
        EXPECT_EQ(int(asked.size()), c.questions);
        for (const std::string& q : asked)
            EXPECT_EQ(q, kQuestion);
    }
}

TEST_F(SlipLinesTest, ARefusedDateNamesTheTextAndLeavesTheBookUnchanged) {
    const int notesBefore = CountNotes(Ledger(book));
    // Derived from the book's year, so the date stays a readable one that lies outside the book
    // whatever year the default book has.
    const std::string year = std::to_string(book->Year() + 1);
    const std::string outside = year + "/1/5";
    const std::pair<std::string, std::string> cases[] = {
        {"13/40", "日付「13/40」は日付として読めません"},
        {"", "日付が入力されていません"},
        {outside, "日付 " + outside + " は帳簿の年度（" + std::to_string(book->Year()) +
                      "年）の日付ではありません"},
    };
    for (const auto& [text, message] : cases) {
        try {
            // The grid is one that saves without questions, which leaves the date as the only
            // reason for a refusal.
            Save(Grid({{"現金", "100", "売上"}}), nullptr, {}, false, text.c_str());
            ADD_FAILURE() << "saved " << text;
        } catch (const EConvertError& e) {
            // Only EConvertError is caught here; an exception of another type leaves the loop and
            // fails the test.
            EXPECT_EQ(SjisToUtf8(e.Message()), message);
        }
    }
    EXPECT_EQ(CountNotes(Ledger(book)), notesBefore);
    EXPECT_EQ(folder->SlipCount(), 0);
}

// Post takes number 1 and the inventory slip number 2. The slip being edited is thus of a derived
// class, and a save that made a new slip instead would show in the pointer, the number, the class
// name or the slip count.
TEST_F(SlipLinesTest, EditingReplacesEveryNoteAndKeepsNumberAndClass) {
    Post("現金", "売上", 100);
    auto* inventory = new TInventorySlip(nullptr);
    folder->InsertSlip(inventory);
    {
        auto* n = new TAllotNote(S("売上原価"));
        n->SetSlip(inventory);
        n->SetV(Currency::FromYen(5));
        auto* m = new TAllotNote(S("商品（製品）"));
        m->SetSlip(inventory);
        m->SetDrCr(dcCreditor);
        m->SetV(Currency::FromYen(5));
    }
    // Taken while the two scratch notes of 5 yen exist. The edit puts two notes in place of two,
    // so the total must come out the same; old notes left behind would make it two higher.
    const int notesBefore = CountNotes(Ledger(book));

    TSlip* saved = Save(Grid({{"売上原価", "300", ""}, {"", "-", "商品（製品）"}}), inventory);
    EXPECT_EQ(saved, inventory);
    EXPECT_EQ(inventory->SlipNo(), 2);
    EXPECT_EQ(inventory->ClassName(), "TInventorySlip");
    EXPECT_EQ(folder->SlipCount(), 2);
    EXPECT_EQ(folder->LastSlipNo(), 2);
    EXPECT_EQ(NotesOf(inventory),
              (std::vector<Note>{{"売上原価", dcDebtor, 300}, {"商品（製品）", dcCreditor, 300}}));
    EXPECT_EQ(CountNotes(Ledger(book)), notesBefore); // the scratch notes are gone
    // The balance would be 305 if the old note of 5 yen still counted.
    EXPECT_EQ(S("売上原価")->Balance(), Currency::FromYen(300));
    EXPECT_EQ(inventory->Date(), EncodeDate(1998, 4, 1));

    // A refused edit leaves the slip as it was.
    EXPECT_THROW(Save(Grid({{"売上原価", "300", ""}}), inventory, {false}), Exception);
    // The refused grid has a debit and no credit, which raises the positivity question. The first
    // save asked nothing, so this question is the first in the list and gets the No.
    EXPECT_EQ(NotesOf(inventory),
              (std::vector<Note>{{"売上原価", dcDebtor, 300}, {"商品（製品）", dcCreditor, 300}}));
    EXPECT_EQ(CountNotes(Ledger(book)), notesBefore);
}

// Each side's own 消費税 class goes through the grid: shown, kept when saved back, changed or
// taken back to the subject's; a text that is no class, or a mark off a 課税仕入 line, refused.
TEST_F(SlipLinesTest, LineClassesThroughTheGrid) {
    TSlip* slip = Post("通信費", "現金", 1080);
    SlipGrid grid = Grid({{"通信費", "1080", "現金"}});
    grid[0].debitClass = sj("課税仕入8%（軽減）（インボイスなし）");
    Save(grid, slip);
    // Picks the debit note by its side, so the check does not depend on the order of the notes.
    const TAllotNote* debit =
        slip->GetNote(0)->DrCr() == dcDebtor ? slip->GetNote(0) : slip->GetNote(1);
    EXPECT_EQ(TaxClass(debit->TaxClassByte()), TaxClass::Purchase8);
    EXPECT_TRUE(debit->NoInvoice());
    SlipView view = ShowSlipLines(slip);
    EXPECT_EQ(SjisToUtf8(view.lines[0].debitClass), "課税仕入8%（軽減）（インボイスなし）");
    // The credit side was given no class of its own, and the view leaves it empty instead of
    // filling in the subject's class.
    EXPECT_EQ(view.lines[0].creditClass, "");
    // The amount changed, the class kept; then the mark alone on the subject's class.
    view.lines[0].amount = sj("2160");
    Save(view.lines, slip);
    EXPECT_EQ(ShowSlipLines(slip).lines[0].debitClass, view.lines[0].debitClass);
    view.lines[0].debitClass = sj("インボイスなし");
    Save(view.lines, slip);
    // Read again so that the refused saves below are compared with the state stored last.
    view = ShowSlipLines(slip);
    EXPECT_EQ(SjisToUtf8(view.lines[0].debitClass), "インボイスなし");
    for (const char* bad : {"課税仕入9%", "課税売上10%（インボイスなし）"}) {
        // Changed in a copy, since view.lines must keep the stored text that the slip is compared
        // with after the refusal.
        SlipGrid refused = view.lines;
        refused[0].debitClass = sj(bad);
        EXPECT_THROW(Save(refused, slip), Exception) << bad;
        EXPECT_EQ(ShowSlipLines(slip).lines[0].debitClass, view.lines[0].debitClass);
    }
    // The placeholders: the subject's class on that side.
    EXPECT_EQ(SjisToUtf8(DefaultLineClassText(Ledger(book), sj("通信費"), false, dcDebtor)),
              "課税仕入10%");
    EXPECT_EQ(SjisToUtf8(DefaultLineClassText(Ledger(book), sj("現金"), false, dcCreditor)),
              "対象外");
    // An unknown subject name gives an empty text here, where saving a grid with such a name
    // throws.
    EXPECT_EQ(DefaultLineClassText(Ledger(book), sj("無い科目"), false, dcDebtor), "");
}

// Each grid is saved, shown, and the shown lines saved over the same slip. The notes must be equal
// before and after, so opening a slip and storing it untouched changes none of them.
TEST_F(SlipLinesTest, ShownSlipsSaveBackUnchanged) {
    const SlipGrid fiveLines = Grid({{"現金", "100", "売上"},
                                     {"普通預金", "200", "借入金"},
                                     {"当座預金", "300", "未払金"},
                                     {"売掛金", "400", "買掛金"},
                                     {"受取手形", "500", "支払手形"}});
    const SlipGrid grids[] = {
        Grid({{"現金", "1,000", "売上"}}),
        Grid({{"現金", "100", "売上"}, {"普通預金", "50", "借入金"}}),
        Grid({{"現金", "1,000", ""}, {"", "600", "売上"}, {"", "-", "借入金"}}),
        fiveLines, // ten notes, back in its five lines
        // Lone lines between full ones, and equal amounts on several lines.
        Grid({{"現金", "100", "売上"},
              {"普通預金", "70", ""},
              {"", "30", "借入金"},
              {"当座預金", "100", "未払金"},
              {"", "-", "買掛金"}}),
        // 事業主貸 typed twice comes back as its one merged note.
        Grid({{"事業主貸", "3,000", "地代家賃"}, {"事業主貸", "500", "通信費"}}),
    };
    // Matched with grids by index, so the two arrays must be changed together. Markers come back
    // as figures: in the fifth grid the debits are 100 + 70 + 100 = 270 and the entered credits
    // 230, which leaves 40. In the last, the merged 3,500 equals neither credit and so stands on a
    // line of its own.
    const SlipGrid shown[] = {
        grids[0],
        grids[1],
        Grid({{"現金", "1,000", ""}, {"", "600", "売上"}, {"", "400", "借入金"}}),
        fiveLines,
        Grid({{"現金", "100", "売上"},
              {"普通預金", "70", ""},
              {"", "30", "借入金"},
              {"当座預金", "100", "未払金"},
              {"", "40", "買掛金"}}),
        Grid({{"事業主貸", "3,500", ""}, {"", "3,000", "地代家賃"}, {"", "500", "通信費"}}),
    };
    for (size_t i = 0; i < std::size(grids); ++i) {
        SCOPED_TRACE(i);
        TSlip* slip = Save(grids[i]);
        // Taken before the second save, which replaces the slip's notes.
        const std::vector<Note> notes = NotesOf(slip);
        SlipView view = ShowSlipLines(slip);
        EXPECT_EQ(view.lines, shown[i]);
        EXPECT_EQ(view.date, "4/1");
        EXPECT_EQ(view.slipNo, std::to_string(slip->SlipNo()));
        EXPECT_TRUE(view.Complete());
        Save(view.lines, slip);
        EXPECT_EQ(NotesOf(slip), notes);
    }
}

TEST_F(SlipLinesTest, ShowingSlips) {
    // Attaches the notes by hand, in the listed order, because the cases need fractions of a yen,
    // unbalanced sides and a credit attached before the debits.
    auto slipOf = [this](std::vector<std::tuple<const char*, TDrCr, int64_t>> notes) {
        auto* slip = new TSlip(nullptr);
        slip->SetDate(EncodeDate(1998, 12, 3));
        folder->InsertSlip(slip);
        for (auto [name, side, units] : notes) {
            auto* n = new TAllotNote(S(name));
            n->SetSlip(slip);
            n->SetDrCr(side);
            n->SetV(Currency::FromUnits(units));
        }
        return slip;
    };
    struct Case {
        const char* what;
        std::vector<std::tuple<const char*, TDrCr, int64_t>> notes; // amounts in 1/10000 yen
        SlipGrid lines;
        const char* debitTotal;
        const char* creditTotal;
        int placed;
    };
    // Rounding: 12345000 units are 1234.5 yen and show as 1,234, while 15000 units are 1.5 yen and
    // show as 2. Sharing a line: the credit of 2 joins the debit of 2, but the credit of 1 after
    // it does not go back up to the first line and takes a new one.
    const Case cases[] = {
        {"no notes", {}, Grid({}), "0", "0", 0},
        {"amounts rounded to whole yen, halves to even",
         {{"現金", dcDebtor, 12345000}, {"売上", dcCreditor, 12345000}},
         Grid({{"現金", "1,234", "売上"}}),
         "1,234",
         "1,234",
         1},
        {"credit only: its amount is not in the line",
         {{"売上", dcCreditor, 15000}},
         Grid({{"", "", "売上"}}),
         "0",
         "2",
         1},
        {"two debit notes take a line each",
         {{"現金", dcDebtor, 10000}, {"普通預金", dcDebtor, 20000}},
         Grid({{"現金", "1", ""}, {"普通預金", "2", ""}}),
         "3",
         "0",
         2},
        {"two notes of different amounts take a line each",
         {{"現金", dcDebtor, 10000}, {"売上", dcCreditor, 20000}},
         Grid({{"現金", "1", ""}, {"", "2", "売上"}}),
         "1",
         "2",
         2},
        {"a debit and a credit of the same amount share a line",
         {{"現金", dcDebtor, 10000},
          {"普通預金", dcDebtor, 20000},
          {"売上", dcCreditor, 20000},
          {"借入金", dcCreditor, 10000}},
         Grid({{"現金", "1", ""}, {"普通預金", "2", "売上"}, {"", "1", "借入金"}}),
         "3",
         "3",
         3},
        {"credit note attached first is still shown after the debits",
         {{"売上", dcCreditor, 30000}, {"現金", dcDebtor, 10000}, {"普通預金", dcDebtor, 20000}},
         Grid({{"現金", "1", ""}, {"普通預金", "2", ""}, {"", "3", "売上"}}),
         "3",
         "3",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlipView view = ShowSlipLines(slipOf(c.notes));
        EXPECT_EQ(view.lines, c.lines);
        EXPECT_EQ(SjisToUtf8(view.debitTotal), c.debitTotal);
        EXPECT_EQ(SjisToUtf8(view.creditTotal), c.creditTotal);
        EXPECT_EQ(view.placedLines, c.placed);
        EXPECT_EQ(view.date, "12/3");
    }
}

TEST_F(SlipLinesTest, CodeInputShowsCodes) {
    S("現金")->SetCode("");
    TSlip* slip = Post("現金", "売上", 100);
    // With codes requested, a subject whose code is empty is shown by name, so one line can mix a
    // name and a code.
    EXPECT_EQ(ShowSlipLines(slip, true).lines, Grid({{"現金", "100", "501"}})); // 現金 has none
    EXPECT_EQ(ShowSlipLines(slip, false).lines, Grid({{"現金", "100", "売上"}}));
}

TEST_F(SlipLinesTest, StoringTheFoldersLastSlipAgainAsksFirst) {
    const SlipGrid grid = Grid({{"現金", "100", "売上"}});
    std::vector<std::string> repeats;
    // Calls SaveSlipLines directly because the repeat question has its own callback, which Save
    // does not pass. The positivity question is answered Yes throughout, so a null result can only
    // come from the repeat question.
    auto save = [&](const SlipGrid& g, bool answer, const char* date = "4/1") {
        SlipInput in;
        in.date = sj(date);
        in.lines = g;
        return SaveSlipLines(
            book, nullptr, in, [](const std::string&) { return true; },
            [&](const std::string& q) {
                repeats.push_back(SjisToUtf8(q));
                return answer;
            });
    };
    TSlip* first = save(grid, false);
    ASSERT_NE(first, nullptr);
    // The folder was empty, so there was no last slip to compare with and the No was not needed.
    EXPECT_TRUE(repeats.empty());
    // Answering No yields a null pointer and not an exception, and neither the slip count nor the
    // last number moves.
    EXPECT_EQ(save(grid, false), nullptr);
    EXPECT_EQ(repeats,
              std::vector<std::string>{"直前に保存した伝票と同じ内容です．もう一度保存しますか？"});
    EXPECT_EQ(folder->SlipCount(), 1);
    EXPECT_EQ(folder->LastSlipNo(), 1);
    EXPECT_NE(save(grid, true), nullptr);
    EXPECT_EQ(folder->SlipCount(), 2);
    // Another date, amount or subject is another slip; editing never asks.
    repeats.clear();
    EXPECT_NE(save(grid, false, "4/2"), nullptr);
    // The comparison is with the slip stored last, dated 4/2 by now, and this one differs from it
    // in both date and amount.
    EXPECT_NE(save(Grid({{"現金", "101", "売上"}}), false), nullptr);
    SlipInput in;
    in.date = sj("4/1");
    in.lines = Grid({{"現金", "101", "売上"}});
    // The edit gives the first slip the same date and lines as the slip stored last. A repeat
    // question would be recorded here if editing asked one.
    SaveSlipLines(
        book, first, in, [](const std::string&) { return true; },
        [&](const std::string&) { return false; });
    EXPECT_TRUE(repeats.empty());
    // Four new slips were stored: the first, its confirmed repeat, the one dated 4/2 and the one
    // of 101 yen. The refused repeat and the edit add none.
    EXPECT_EQ(folder->SlipCount(), 4);
}

TEST_F(SlipLinesTest, ASlipLongerThanTheGridIsShownInPartAndNeverSavedBack) {
    TSlip* slip = test::InsertLongSlip(book);

    SlipView view = ShowSlipLines(slip);
    // Counts the lines the whole slip needs, including those that do not fit, and is the number
    // the refusal message below is built from.
    EXPECT_EQ(view.placedLines, 10);
    EXPECT_FALSE(view.Complete());
    EXPECT_EQ(SjisToUtf8(view.lines[7].debit), "土地");
    EXPECT_EQ(view.debitTotal, "9"); // the totals are the whole slip's
    EXPECT_EQ(view.creditTotal, "9");
    try {
        Save(view.lines, slip);
        ADD_FAILURE() << "saved";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), SlipTooLongMessage(10));
    }
    // The refusal has to come before any note is replaced; otherwise the notes outside the grid
    // would be lost.
    EXPECT_EQ(slip->NoteCount(), 10);
}

// Needs no book, as the totals are read from the texts alone and names like A are not looked up.
TEST(SlipGridTotals, ReadEachSideUntilAnAmountFails) {
    struct Case {
        SlipGrid lines;
        const char* debit;
        const char* credit;
    };
    // A side fails by itself: the marker under 600 spoils the credit total, but the debit total
    // stays 1,000. An amount without a subject is not read, so "abc" does no harm there. Fractions
    // are added before rounding: 2.5 + 2.5 gives 5, while a single 2.5 shows as 2. Two amounts of
    // 900 trillion exceed the money range.
    const Case cases[] = {
        {Grid({}), "0", "0"},
        {Grid({{"A", "1,000", "B"}}), "1,000", "1,000"},
        {Grid({{"A", "1,000", ""}, {"", "600", "B"}, {"", "-", "C"}}), "1,000", "計算不能"},
        {Grid({{"A", "", ""}, {"", "5", "B"}}), "計算不能", "5"},
        {Grid({{"", "abc", ""}, {"A", "2.5", "B"}, {"C", "2.5", ""}}), "5", "2"},
        {Grid({{"A", "900000000000000", ""}, {"B", "900000000000000", ""}}), "計算不能", "0"},
    };
    for (const Case& c : cases) {
        SlipTotals t = GridTotals(c.lines);
        EXPECT_EQ(SjisToUtf8(t.debit), c.debit);
        EXPECT_EQ(SjisToUtf8(t.credit), c.credit);
    }
}

TEST_F(SlipLinesTest, DropQuestionsForRevenueOnDebitAndExpenseOnCredit) {
    struct Case {
        const char* subject;
        TDrCr side;
        // Empty when the subject may be dropped on that side without asking.
        const char* question;
    };
    const Case cases[] = {
        {"商品の売上", dcDebtor, "通常，収入科目は借方に入りませんが入れますか？"},
        {"収入", dcDebtor, "通常，収入科目は借方に入りませんが入れますか？"},
        {"商品の売上", dcCreditor, ""},
        {"売上原価", dcCreditor, "通常，経費科目は貸方に入りませんが入れますか？"},
        {"通信費", dcDebtor, ""},
        {"現金", dcCreditor, ""},
        {"所得", dcDebtor, ""},
    };
    for (const Case& c : cases) {
        // 所得 is fetched through IncomeSubject, not by name through S like the others.
        TAcntSubject* s = std::string(c.subject) == "所得" ? IncomeSubject(book) : S(c.subject);
        EXPECT_EQ(SjisToUtf8(SlipDropQuestion(s, c.side)), c.question) << c.subject;
    }
}

TEST_F(SlipLinesTest, SlipsAreFoundByNumberInFolderOrder) {
    TSlip* first = Post("現金", "売上", 1);
    TSlip* second = Post("現金", "売上", 2);
    // Both slips now carry number 1 and none carries 2, so the lookups below show that the folder
    // order decides and that a missing number gives null.
    second->SetSlipNo(1); // a damaged book may repeat a number
    EXPECT_EQ(FindSlipByNo(folder, 1), first);
    EXPECT_EQ(FindSlipByNo(folder, 2), nullptr);
    // Once the first slip is gone, the same number leads to the second.
    first->Delete();
    EXPECT_EQ(FindSlipByNo(folder, 1), second);
}

} // namespace
} // namespace zf
