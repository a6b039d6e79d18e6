#include "storage/BookStream.h"

#include "TestBook.h"
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "model/Deprec.h"
#include "platform/Sjis.h"
#include "storage/ValueStream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zf {
namespace {

using test::AnyLoading;

using namespace std::string_literals;
using test::Yen;

// Gives bytes as upper-case pairs with a space between, so that a failed comparison can be read:
// FF 0A 00 for the first three bytes of a resource header. The loop variable is unsigned because a
// plain char above 7F may be negative and would index before the digits.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Builds the stream's short text form, one length byte and then the characters: "Year" becomes 04
// 59 65 61 72. The length has to fit one byte, so this is for texts of at most 255 bytes.
std::string Short(std::string_view s) {
    return std::string(1, char(s.size())) + std::string(s);
}

// Writes a hand-made record tree as a complete component stream. The signature must come first,
// since a read starts by checking it; no resource header is added, so the result suits
// ReadComponentStream and not ReadResourceStream.
std::string StreamOf(const ObjectRecord& root) {
    ValueWriter w;
    w.WriteSignature();
    WriteRecord(w, root);
    return w.Bytes();
}

// Shorthand for a record literal. Nothing is checked here, so a test can give an unknown class, a
// bad name or a value of the wrong kind and leave the judgement to the reader.
ObjectRecord Rec(std::string cls, std::string name,
                 std::vector<std::pair<std::string, Value>> props = {},
                 std::vector<ObjectRecord> children = {}) {
    return ObjectRecord{std::move(cls), std::move(name), std::move(props), std::move(children)};
}

// Counts the component itself as well as everything below it, by recursion through the owned
// components. A ledger holding one subject therefore counts 2 when asked for TAcntSubject, and the
// expected numbers of the tests include that one.
int CountClass(const TComponent* c, const ClassInfo& cls) {
    int n = c->InheritsFrom(cls) ? 1 : 0;
    for (int i = 0; i < c->ComponentCount(); ++i)
        n += CountClass(c->Components(i), cls);
    return n;
}

// Captures the warnings of a read (UTF-8) instead of printing them. Most records here are
// fragments whose root states no Year: that warning is left out of `warnings` and counted in
// `yearWarnings` (BookStream.ARootWithoutYearWarns holds it).
class BookStream : public ::testing::Test {
protected:
    void SetUp() override {
        SetReadErrorPresenter([this](const std::string& m) {
            const std::string text = SjisToUtf8(m);
            if (text.rfind("年度がありません", 0) == 0)
                ++yearWarnings;
            else
                warnings.push_back(text);
        });
    }
    void TearDown() override {
        SetReadErrorPresenter(nullptr);
        NewDefaultBook(1998);
    }

    // Reads into a fresh CurrentBook, as opening a file does.
    TAccountBook* Read(const std::string& data) {
        // The list of warnings is not cleared here, so it holds those of all reads since the test
        // began.
        TAccountBook* book = ReplaceCurrentBook();
        ReadComponentStream(data, *book);
        return book;
    }

    std::vector<std::string> warnings;
    int yearWarnings = 0;
};

TEST_F(BookStream, ARootWithoutYearWarns) {
    // Read as the clock's year, and said so: the figures of another year would follow silently.
    SetTodayProvider([] { return EncodeDate(2027, 1, 3); });
    TAccountBook* book = Read(StreamOf(Rec("TAccountBook", "Book")));
    SetTodayProvider({});
    EXPECT_EQ(book->Year(), 2027);
    EXPECT_EQ(yearWarnings, 1);
    SetReadErrorPresenter([this](const std::string& m) { warnings.push_back(SjisToUtf8(m)); });
    Read(StreamOf(Rec("TAccountBook", "Book", {{"Year", Value::Integer(2026)}})));
    EXPECT_TRUE(warnings.empty());
    Read(StreamOf(Rec("TAccountBook", "Book")));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "年度がありません（" + std::to_string(YearOf(Today())) +
                               "年の帳簿として読みました）");
}

// A default book with slips, a fractional amount, a long summary, an asset with depreciation
// data, a Tag and a position: every kind of value the writer knows.
TAccountBook* RichBook() {
    TAccountBook* book = NewDefaultBook(1998);
    TAcntSubject* ledger = Ledger(book);
    TAcntSubject* cash = FindSubject(ledger, sj("現金"));
    TAcntSubject* sales = FindSubject(ledger, sj("売上"));
    EXPECT_TRUE(cash && sales);
    TSlipFolder* folder = SlipFolder(book);
    for (int i = 0; i < 5; ++i) {
        // Currency units are ten-thousandths of a yen: 12345000 units are 1234.5 yen. Adding i
        // makes the five amounts differ in the last decimal, so a loss of precision or a mix-up of
        // slips would show.
        TSlip* slip = NewSlip(nullptr, cash, sales, Currency::FromUnits(12345000 + i));
        slip->SetDate(EncodeDate(1998, 1 + i, 10));
        // 300 characters are more than a one-byte length can express, so this summary cannot be
        // stored in the short text form that suits the others.
        slip->SetSummary(i == 2 ? std::string(300, 'x') : sj("売上入金"));
        folder->InsertSlip(slip);
    }
    auto* asset = new TDeprecProperty(AssetRoot(ledger));
    asset->SetSubjectName(sj("社用車"));
    asset->Deprec()->SetAcValue(Yen(1500000));
    asset->Deprec()->SetAcquisitionDate(EncodeDate(1997, 4, 1));
    asset->Deprec()->SetDeprecTerm(9);
    asset->SetTag(-5);
    // The low half is Left and the high half is Top, so this stands for Left 2 and Top 3.
    cash->SetDesignInfo(int32_t(0x00030002));
    return book;
}

// Compares the bytes of two writes first, which covers everything the writer knows, and then looks
// at single values, since a writer and a reader that agreed on leaving something out would still
// give equal bytes.
TEST_F(BookStream, WriteReadWriteGivesTheSameBytes) {
    std::string first = WriteResourceStream(*RichBook());
    TAccountBook* book = ReplaceCurrentBook();
    ReadResourceStream(first, *book);
    // The text after the stream operator is evaluated only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(WriteResourceStream(*book), first);
    EXPECT_FALSE(AnyLoading(book));
    EXPECT_EQ(PendingReferenceCount(), 0u);

    TAcntSubject* ledger = Ledger(book);
    TAcntSubject* cash = FindSubject(ledger, sj("現金"));
    ASSERT_TRUE(cash);
    // Both halves of the position come back in one number, although they are stored as two
    // properties, Left and Top.
    EXPECT_EQ(cash->DesignInfo(), 0x00030002);
    ASSERT_EQ(cash->NoteCount(), 5);
    EXPECT_EQ(cash->GetNote(0)->V(), Currency::FromUnits(12345000)); // 1234.5 yen exactly
    EXPECT_EQ(cash->GetNote(0)->Name(), "");
    // The five amounts are 12345000 + i units for i from 0 to 4, and the i add up to 10. The
    // opening balance is taken off so that only the posted slips count.
    EXPECT_EQ(cash->Balance() - cash->OpeningBalance(), Currency::FromUnits(5 * 12345000 + 10));
    TSlipFolder* folder = SlipFolder(book);
    ASSERT_EQ(folder->SlipCount(), 5);
    EXPECT_EQ(folder->GetSlip(2)->Summary(), std::string(300, 'x'));
    // Notes rejoin their slips in stream order: the cash note stands before the sales note.
    TSlip* slip = folder->GetSlip(0);
    ASSERT_EQ(slip->NoteCount(), 2);
    EXPECT_EQ(slip->GetNote(0)->Owner(), cash);
    EXPECT_EQ(slip->GetNote(1)->DrCr(), dcCreditor);
    // The debit and the credit note of a slip carry the same amount with opposite signs, so a slip
    // that got both of its notes back adds up to zero.
    EXPECT_EQ(slip->SignedTotal(), Currency());
    auto* asset = As<TDeprecProperty>(FindSubject(ledger, sj("社用車")));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->Tag(), -5);
    EXPECT_EQ(asset->Deprec()->DeprecTerm(), 9);
    EXPECT_EQ(asset->Deprec()->AcValue(), Yen(1500000));
    // Every statement list entry found its subject again.
    for (int i = 0; i < book->ComponentCount(); ++i) {
        if (auto* list = As<TSubjectRefList>(book->Components(i))) {
            for (int j = 0; j < list->EntryCount(); ++j)
                EXPECT_TRUE(list->SubjectOf(j)) << SjisToUtf8(list->CollectionName()) << " " << j;
        }
    }
    // The stored names are found again by name, and stay unique among siblings.
    EXPECT_EQ(folder->FindComponent(AsciiLower(slip->Name())), slip);
    // The names that came from the stream must be known to the owner's check for duplicates too; a
    // sibling that tries to take one is refused.
    EXPECT_THROW(folder->GetSlip(1)->SetName(slip->Name()), EComponentError);
    TSlip* added = NewSlip(nullptr, cash, nullptr, Yen(1));
    folder->InsertSlip(added);
    EXPECT_EQ(folder->FindComponent(added->Name()), added);
}

// Fixes the file format byte by byte. A round trip alone would not notice a change made to writer
// and reader alike, which would make existing files unreadable.
TEST_F(BookStream, GoldenBytesOfTheDefaultBook) {
    TAccountBook* book = NewDefaultBook(1998);
    std::string data = WriteResourceStream(*book);
    std::string stream = WriteComponentStream(*book);
    // The header is FF, the resource type 10 as two bytes, the class name in capitals with a
    // closing zero, two flag bytes and the stream's size in four bytes: 3 + 12 + 1 + 2 + 4 = 22
    // bytes. The s suffix is needed because the literal contains zeros, at which a plain C string
    // would end.
    std::string header = "\xFF\x0A\x00TACCOUNTBOOK\x00\x30\x10"s;
    uint32_t n = uint32_t(stream.size());
    // The size is stored with its lowest byte first, whatever the byte order of the machine, and
    // counts the component stream without the header.
    header += std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    EXPECT_EQ(Hex(data.substr(0, 22)), Hex(header));
    EXPECT_EQ(data.substr(22), stream);
    // The signature takes 4 bytes and the class name 13, its length byte and 12 letters, so the
    // book's own name starts at 17.
    EXPECT_EQ(stream.substr(0, 4 + 13), "TPF0" + Short("TAccountBook"));
    EXPECT_EQ(stream.substr(17, 1 + book->Name().size()), Short(book->Name()));

    // Tag 03 introduces a two-byte integer with the low byte first: CE 07 is 0x07CE, which is
    // 1998.
    std::string year = Short("Year") + "\x03\xCE\x07";
    EXPECT_NE(stream.find(year), std::string::npos);
    // Tag 05 introduces a ten-byte extended float, low byte first. The exponent 400E stands for 2
    // to the 15th and the mantissa starts with 8BD4, which gives 35796, the day number of 1
    // January 1998.
    std::string start = Short("StartDate") + "\x05" + "\x00\x00\x00\x00\x00\x00\xD4\x8B\x0E\x40"s;
    EXPECT_NE(stream.find(start), std::string::npos);
    // After LastSlipNo, tag 02 and a one-byte 0, two more zeros follow: the first ends the
    // property list, the second the list of children, which is empty in a new book.
    std::string folder =
        Short("TSlipFolder") + Short("SlipFolder") + Short("LastSlipNo") + "\x02\x00\x00\x00"s;
    EXPECT_NE(stream.find(folder), std::string::npos);
    // An entry of a statement list: empty name, a reference into the expense category, Col and
    // Row even when 0.
    std::string entry = Short("TSubjectRefContainer") + '\0' + Short("Subject") + "\x07\x26Loss.N";
    // The length 26 hex is 38: "Loss." has 5 characters and the generated name 33, an N and 32
    // more. The search text stops at the N because the rest differs from run to run.
    size_t at = stream.find(entry);
    ASSERT_NE(at, std::string::npos);
    std::string tail = Short("Col") + "\x02\x00"s + Short("Row") + "\x02\x00\x00\x00"s;
    // Skips the 32 characters of the generated name that the search text left out, and compares
    // what follows: Col, Row and the two zeros that close the entry's properties and children.
    EXPECT_EQ(Hex(stream.substr(at + entry.size() + 32, tail.size())), Hex(tail));
}

// Reads the written stream back as plain records, so that it sees which properties are present and
// in which order, not just the values that a loaded book would show. Amount, summary and position
// are at their defaults and must be missing.
TEST_F(BookStream, PropertiesWrittenOnlyWhenTheirRuleSaysSo) {
    test::TestBook tb(1998);
    TAcntSubject* cash = tb.Subject(tb.ledger, "現金");
    TAcntSubject* sales = tb.Subject<TAcntProfit>(tb.ledger, "売上");
    TSlip* slip = tb.Post(3, 1, cash, sales, 0); // 0 yen, empty summary
    std::string stream = WriteComponentStream(*tb.book);
    ObjectRecord rec;
    {
        // Starts at 4 to step over the signature, which ReadRecord does not expect.
        ValueReader r(stream, 4);
        rec = ReadRecord(r);
    }
    auto names = [](const ObjectRecord& o) {
        std::vector<std::string> out;
        for (const auto& p : o.props)
            out.push_back(p.first);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(rec), (V{"Year", "Period", "StartDate", "EndDate"}));
    const ObjectRecord& ledger = rec.children[0];
    // The ledger's name belongs to the head of its record and not to the property list, so the
    // list is empty.
    EXPECT_EQ(names(ledger), V{});
    EXPECT_EQ(names(ledger.children[0]), V{"SubjectName"});
    const ObjectRecord& note = ledger.children[0].children[0];
    EXPECT_EQ(note.name, "");
    EXPECT_EQ(names(note), (V{"DrCr", "Slip"}));
    // The slip belongs to the folder and not to the root, so the reference is written as the
    // folder's name, a full stop and the slip's name.
    EXPECT_EQ(note.props[1].second.bytes,
              std::string(tb.folder->Name()) + "." + std::string(slip->Name()));
    const ObjectRecord& slipRec = rec.children[2].children[0];
    EXPECT_EQ(names(slipRec), (V{"Date", "SlipNo"}));

    // 70000 does not fit in 16 bits, so the writer has to choose the four-byte integer form.
    slip->SetTag(70000);
    // Left is the low half and 0, so it is left out; Top is FFFF and is written as 65535, not as
    // -1. It stands at the end of the properties, while Tag stands at the front.
    slip->SetDesignInfo(int32_t(0xFFFF0000u)); // Top only
    std::string again = WriteComponentStream(*tb.book);
    ValueReader r(again, 4);
    ObjectRecord rec2 = ReadRecord(r);
    const ObjectRecord& tagged = rec2.children[2].children[0];
    EXPECT_EQ(names(tagged), (V{"Tag", "Date", "SlipNo", "Top"}));
    EXPECT_EQ(tagged.props[0].second.tag, ValueTag::Int32);
    EXPECT_EQ(tagged.props[3].second.integer, 65535);
}

// Writes one reference of each form and then reads the same stream, so that the texts and their
// resolution are checked against each other.
TEST_F(BookStream, ReferenceTextsAndTheirResolution) {
    test::TestBook tb(1998);
    TAcntSubject* loss = tb.Subject<TAcntLoss>(tb.ledger, "経費");
    loss->SetName("Loss");
    TAcntSubject* rent = tb.Subject<TAcntLoss>(loss, "地代家賃");
    TAcntIncome* income = IncomeSubject(tb.book);
    income->SetName("Income");
    // The list is added last and so is the last child of the book, both among the records below
    // and in the book that is read back.
    auto* list = new TSubjectRefList(tb.book);
    list->AddReference(income, 0, 0); // owned by the root: its name
    list->AddReference(rent, 1, 0);   // another owner: owner's name, a full stop, its name
    // The subject without an owner must stay alive until the end of the read: its reference can
    // only be resolved to this very object, as nothing in the stream describes it.
    ComponentPtr<TAcntLoss> orphan(new TAcntLoss(nullptr));
    list->AddReference(orphan.get(), 2, 0); // no owner: its name and ".Owner"
    std::string stream = WriteComponentStream(*tb.book);
    ValueReader r(stream, 4);
    ObjectRecord rec = ReadRecord(r);
    const ObjectRecord& listRec = rec.children.back();
    ASSERT_EQ(listRec.children.size(), 3u);
    EXPECT_EQ(listRec.children[0].props[0].second.bytes, "Income");
    EXPECT_EQ(listRec.children[1].props[0].second.bytes, "Loss." + std::string(rent->Name()));
    EXPECT_EQ(listRec.children[2].props[0].second.bytes, std::string(orphan->Name()) + ".Owner");

    // The root itself: "Owner".
    auto* selfRef = new TSubjectRefContainer(rent);
    selfRef->SetSubject(rent);
    std::string rooted = WriteComponentStream(*rent);
    EXPECT_NE(rooted.find(Short("Subject") + "\x07" + Short("Owner")), std::string::npos);
    selfRef->Delete();

    TAccountBook* book = Read(stream);
    EXPECT_TRUE(warnings.empty());
    TSubjectRefList* readList = As<TSubjectRefList>(book->Components(book->ComponentCount() - 1));
    ASSERT_TRUE(readList);
    EXPECT_EQ(readList->SubjectOf(0), IncomeSubject(book));
    EXPECT_EQ(readList->SubjectOf(1)->SubjectName(), sj("地代家賃"));
    // The subject's owner is the expense category, and the owner of that is the ledger: the
    // reference led to the nested subject of the new book, not to one of the old book.
    EXPECT_EQ(readList->SubjectOf(1)->Owner()->Owner(), Ledger(book));
    EXPECT_EQ(readList->SubjectOf(2), orphan.get());
    EXPECT_EQ(PendingReferenceCount(), 0u);
}

// The reader reports how far it no longer needs the data: spoiling every byte below the reported
// position as it goes (as if a mapped file's pages were gone) still loads the same book. Setting
// the references goes through the stream a second time, starting over with a report of 0: the
// bytes come back then (as a mapped file's pages do) and are spoiled again behind it.
TEST_F(BookStream, NoByteNeededBelowTheReportedProgress) {
    TAccountBook* rich = RichBook();
    TSlipFolder* folder = SlipFolder(rich);
    TAcntSubject* cash = FindSubject(Ledger(rich), sj("現金"));
    TAcntSubject* sales = FindSubject(Ledger(rich), sj("売上"));
    for (int i = 0; i < 30000; ++i) // some 10 MB: the reader reports every megabyte
        folder->InsertSlip(NewSlip(nullptr, cash, sales, Yen(100 + i)));
    const std::string first = WriteResourceStream(*rich);
    std::string spoiled = first;
    std::vector<size_t> reported;
    int passes = 0;
    ReadProgress spoil = [&](size_t position) {
        ASSERT_LE(position, spoiled.size());
        size_t from = reported.empty() ? 0 : reported.back();
        if (reported.empty() || position < from) {
            ++passes;
            std::copy(first.begin(), first.end(), spoiled.begin()); // the data stays where it is
            from = 0;
        }
        std::fill(spoiled.begin() + std::ptrdiff_t(from),
                  spoiled.begin() + std::ptrdiff_t(position), '\xEE');
        reported.push_back(position);
    };
    TAccountBook* book = ReplaceCurrentBook();
    ReadResourceStream(spoiled, *book, spoil);
    EXPECT_EQ(passes, 2);
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(WriteResourceStream(*book) == first); // bytes too long to print
}

// Every name lands on one hash: a reference must still resolve to the component it names,
// whatever its case, and a repeated name must still be found among siblings.
TEST_F(BookStream, NamesThatCollideResolveByTheirBytes) {
    // With a constant hash each lookup meets all other names as collisions, so the result is right
    // only if the names themselves are compared.
    ReadNameHash previous =
        SetReadNameHash([](const TComponent*, std::string_view) { return uint64_t(42); });
    // Puts the former hash back when the test ends, also when a failed ASSERT leaves it early;
    // otherwise the following tests would run with the constant one.
    struct Restore {
        ReadNameHash hash;
        ~Restore() { SetReadNameHash(hash); }
    } restore{previous};

    std::string first = WriteResourceStream(*RichBook());
    // The names are copied into strings of their own because the book that holds them is replaced
    // before they are compared.
    std::vector<std::string> slipNames;
    for (int i = 0; i < SlipFolder(CurrentBook)->SlipCount(); ++i)
        slipNames.emplace_back(SlipFolder(CurrentBook)->GetSlip(i)->Name());
    TAccountBook* book = ReplaceCurrentBook();
    ReadResourceStream(first, *book);
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(WriteResourceStream(*book) == first); // bytes too long to print
    TSlipFolder* folder = SlipFolder(book);
    ASSERT_EQ(folder->SlipCount(), 5);
    for (int i = 0; i < 5; ++i) {
        TSlip* slip = folder->GetSlip(i);
        EXPECT_EQ(slip->Name(), slipNames[size_t(i)]);
        ASSERT_EQ(slip->NoteCount(), 2) << i;
        EXPECT_EQ(slip->GetNote(0)->Slip(), slip);
    }

    auto entry = [](std::string text) {
        return Rec("TSubjectRefContainer", "", {{"Subject", Value::Ident(std::move(text))}});
    };
    // The ledger's subjects differ only in the order of their letters and are referred to in
    // another case. "Ledger.Ac" matches neither and stays empty without a warning. Sa and SA are
    // the same name for siblings, so the second is dropped with the one warning expected below.
    ObjectRecord root = Rec(
        "TAccountBook", "Book", {},
        {Rec("TAcntLedger", "Ledger", {}, {Rec("TAcntProperty", "Ab"), Rec("TAcntProperty", "Ba")}),
         Rec("TSubjectRefList", "L", {},
             {entry("ledger.BA"), entry("Ledger.ab"), entry("Ledger.Ac")}),
         Rec("TAcntProfit", "X", {}, {Rec("TAcntProfit", "Sa"), Rec("TAcntProfit", "SA")})});
    book = Read(StreamOf(root));
    auto* list = As<TSubjectRefList>(book->FindComponent("L"));
    ASSERT_TRUE(list);
    TAcntSubject* ledger = Ledger(book);
    EXPECT_EQ(list->SubjectOf(0), ledger->FindComponent("Ba"));
    EXPECT_EQ(list->SubjectOf(1), ledger->FindComponent("Ab"));
    EXPECT_EQ(list->SubjectOf(2), nullptr);
    EXPECT_EQ(list->SubjectOf(3), nullptr); // an empty text names nothing
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "ｺﾝﾎﾟｰﾈﾝﾄ名 SA はすでに使われています");
}

// A list entry nested in a note refers back to the note's subject: the entry's removal notice
// reaches the note while its book is torn down, after the slips (the folder comes later in the
// book) or before them (the folder first). Neither side keeps pointing at the other once it is
// gone; a sanitizer build sees any look at a destroyed slip or note (tests/fuzz/corpus has the
// same files).
TEST_F(BookStream, EntryInANoteTornDownInEitherOrder) {
    for (bool folderFirst : {false, true}) {
        SCOPED_TRACE(folderFirst ? "folder first" : "ledger first");
        // The entry sits inside the note and names the subject that owns the note, so the
        // references form a ring: subject, note, entry and back to the subject.
        ObjectRecord entry =
            Rec("TSubjectRefContainer", "", {{"Subject", Value::Ident("Ledger.S")}});
        ObjectRecord note =
            Rec("TAllotNote", "", {{"Slip", Value::Ident("SlipFolder.X")}}, {entry});
        ObjectRecord ledger =
            Rec("TAcntLedger", "Ledger", {}, {Rec("TAcntProperty", "S", {}, {note})});
        ObjectRecord folder = Rec("TSlipFolder", "SlipFolder", {},
                                  {Rec("TSlip", "X", {{"SlipNo", Value::Integer(1)}})});
        std::vector<ObjectRecord> children = {ledger, folder};
        if (folderFirst)
            std::swap(children[0], children[1]);
        std::string stream = StreamOf(Rec("TAccountBook", "Book", {}, children));

        TAccountBook* book = Read(stream);
        EXPECT_TRUE(warnings.empty());
        auto* s = As<TAcntSubject>(Ledger(book)->FindComponent("S"));
        ASSERT_TRUE(s);
        ASSERT_EQ(s->NoteCount(), 1);
        TAllotNote* readNote = s->GetNote(0);
        TSlip* slip = SlipFolder(book)->GetSlip(0);
        ASSERT_EQ(readNote->Slip(), slip);
        ASSERT_EQ(slip->NoteCount(), 1);
        if (folderFirst) {
            s->Free(); // the note goes first
            EXPECT_EQ(slip->NoteCount(), 0);
        } else {
            SlipFolder(book)->Free(); // the slip goes first
            EXPECT_EQ(readNote->Slip(), nullptr);
        }
        // Three teardowns take place in each round: of the book that has already lost one side
        // here, and then of a complete book read again from the same bytes.
        ReplaceCurrentBook();
        Read(stream);
        ReplaceCurrentBook(); // the whole book in its own order
    }
}

// Covers references without a full stop, which are looked up from the root of the read. A name
// that is not found is passed over in silence; a name that is found but belongs to no subject
// gives a warning.
TEST_F(BookStream, LocalReferencesAndOwnerIgnoreCase) {
    auto entry = [](const char* text) {
        return Rec("TSubjectRefContainer", "", {{"Subject", Value::Ident(text)}});
    };
    // The class name of the root is not compared with that of the book being filled, so an unknown
    // one does no harm here.
    ObjectRecord root = Rec("TWhatever", "Book", {},
                            {Rec("TAcntIncome", "Income"),
                             Rec("TSubjectRefList", "L", {},
                                 {entry("income"), entry("nothing"), entry("OWNER"), entry("")})});
    TAccountBook* book = Read(StreamOf(root));
    auto* list = As<TSubjectRefList>(book->FindComponent("L"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->SubjectOf(0), IncomeSubject(book));
    EXPECT_EQ(list->SubjectOf(1), nullptr);
    // "Owner" is the book, which is no subject: refused as a value of the wrong class.
    EXPECT_EQ(list->SubjectOf(2), nullptr);
    EXPECT_EQ(list->SubjectOf(3), nullptr); // an empty text names nothing
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "TSubjectRefContainer.Subject の読み込み中のｴﾗｰ: 不正なﾌﾟﾛﾊﾟﾃｨの値です");
}

// A root's name has to be unique, ignoring case, among the modules alive at that moment. If it is
// taken, a number is added: with Book and Book_1 alive, "book" becomes "book_2" and keeps its own
// case. Once Book_1 is gone its number is used again, and once Book is gone the name stays as it
// is.
TEST_F(BookStream, RootNameMadeUniqueAmongLiveModules) {
    ComponentPtr<TAccountBook> a(new TAccountBook(RootModule));
    a->SetName("Book");
    ComponentPtr<TAccountBook> b(new TAccountBook(RootModule));
    b->SetName("Book_1");
    EXPECT_EQ(Read(StreamOf(Rec("TAccountBook", "book")))->Name(), "book_2");
    b.reset();
    EXPECT_EQ(Read(StreamOf(Rec("TAccountBook", "Book")))->Name(), "Book_1");
    a.reset();
    EXPECT_EQ(Read(StreamOf(Rec("TAccountBook", "Book")))->Name(), "Book");
}

// Shows what the reader takes beyond the writer's own forms: property and enumeration names in any
// case, and whole numbers where the property holds money or a date.
TEST_F(BookStream, AcceptedValueForms) {
    std::string prefixed =
        StreamOf(Rec("TAccountBook", "B", {{"year", Value::Integer(1999)}},
                     {Rec("TAcntLedger", "Ledger", {},
                          {Rec("TDeprecProperty", "Car",
                               {{"CarriedValue", Value::Integer(-3)},
                                {"Deprec.Volume", Value::Integer(1)},
                                {"deprec.acquisitiondate", Value::Integer(35796)},
                                {"Deprec.Mode", Value::Ident("DMEXP")},
                                {"Left", Value::Integer(-1)}})})}));
    // A prefix byte with a child position before the ledger's record is accepted and ignored.
    size_t at = prefixed.find(Short("TAcntLedger"));
    // The byte F2 announces a position, and the position follows as an ordinary integer, tag 02
    // and value 07. It has to stand directly before the length byte of the class name, where the
    // record starts.
    prefixed.insert(at, "\xF2\x02\x07"s);
    TAccountBook* book = Read(prefixed);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(book->Year(), 1999);
    auto* car = As<TDeprecProperty>(Ledger(book)->FindComponent("Car"));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->CarriedValue(), Yen(-3));
    EXPECT_EQ(car->Deprec()->AcquisitionDate(), 35796.0);
    EXPECT_EQ(car->Deprec()->Mode(), dmExp);
    // A Left of -1 fills the low half only. If its sign were carried on, Top would become FFFF as
    // well.
    EXPECT_EQ(car->DesignInfo(), 0xFFFF);
}

// One damaged stream with what the reader must make of it. The warnings are compared as a whole
// list, so their number and order count as well as their texts.
struct BrokenCase {
    const char* what;
    ObjectRecord root;
    std::vector<std::string> warnings; // UTF-8
    int subjects;                      // subjects and notes in the ledger after the read
};

// The ledger is itself a subject, so the expected counts below start from 1 for it.
ObjectRecord LedgerRec(std::vector<ObjectRecord> children) {
    return Rec("TAcntLedger", "Ledger", {}, std::move(children));
}

ObjectRecord BookRec(std::vector<std::pair<std::string, Value>> props,
                     std::vector<ObjectRecord> children) {
    return Rec("TAccountBook", "Book", std::move(props), std::move(children));
}

std::vector<BrokenCase> BrokenCases() {
    // A sound subject that stands beside or inside the damaged part. Beside it, it must load;
    // inside an object that is skipped, it must vanish along with it.
    ObjectRecord good = Rec("TAcntProperty", "Cash", {{"SubjectName", Value::String("Cash")}});
    // Two kinds of damage are told apart. A bad property costs only that property: the car with
    // two refused values still counts, giving 3 with the ledger and Cash. An unknown class, a
    // duplicate name or a bad name costs the whole object and all it contains: the Cash inside
    // TGadget is not counted, so the result is 2.
    return {
        {"unknown property",
         BookRec({{"Colour", Value::Integer(3)}, {"Year", Value::Integer(2001)}},
                 {LedgerRec({good})}),
         {"Book.Colour の読み込み中のｴﾗｰ: ﾌﾟﾛﾊﾟﾃｨが存在しません"},
         2},
        {"unknown class with children",
         BookRec({}, {LedgerRec({Rec("TGadget", "G", {{"X", Value::Integer(1)}}, {good}), good})}),
         {"ｸﾗｽ TGadget が見つかりません"},
         2},
        {"duplicate sibling name",
         BookRec({}, {LedgerRec({good, Rec("TAcntLoss", "cash", {}, {good})})}),
         {"ｺﾝﾎﾟｰﾈﾝﾄ名 cash はすでに使われています"},
         2},
        {"bad identifier",
         BookRec({}, {LedgerRec({Rec("TAcntLoss", "1st"), good})}),
         {"ｺﾝﾎﾟｰﾈﾝﾄ名に ''1st'' は使えません"},
         2},
        {"wrong value kind",
         BookRec({{"Year", Value::String("1998")}}, {LedgerRec({good})}),
         {"Book.Year の読み込み中のｴﾗｰ: 不正なﾌﾟﾛﾊﾟﾃｨの値です"},
         2},
        {"unknown enumeration name",
         BookRec({}, {LedgerRec({Rec("TAcntProperty", "Cash", {},
                                     {Rec("TAllotNote", "", {{"DrCr", Value::Ident("dcBoth")}}),
                                      Rec("TAllotNote", "", {{"DrCr", Value::Bool(true)}})})})}),
         {"TAllotNote.DrCr の読み込み中のｴﾗｰ: 不正なﾌﾟﾛﾊﾟﾃｨの値です",
          "TAllotNote.DrCr の読み込み中のｴﾗｰ: 不正なﾌﾟﾛﾊﾟﾃｨの値です"},
         4},
        {"setter refuses",
         BookRec({}, {LedgerRec({good, Rec("TDeprecProperty", "Car",
                                           {{"SubjectName", Value::String("Cash")},
                                            {"Deprec.DeprecTerm", Value::Integer(13)}})})}),
         {"Car.SubjectName の読み込み中のｴﾗｰ: 科目名：Cashは既に使われています",
          "Car.Deprec.DeprecTerm の読み込み中のｴﾗｰ: 償却期間が間違っています"},
         3},
        {"bad property path",
         BookRec({}, {LedgerRec({Rec("TAcntProperty", "Cash",
                                     {{"Code.Length", Value::Integer(1)},
                                      {"Deprec.Volume", Value::Integer(1)}})})}),
         {"Cash.Code.Length の読み込み中のｴﾗｰ: 不正なﾌﾟﾛﾊﾟﾃｨのﾊﾟｽです",
          "Cash.Deprec.Volume の読み込み中のｴﾗｰ: 不正なﾌﾟﾛﾊﾟﾃｨのﾊﾟｽです"},
         2},
        {"money out of range",
         BookRec({}, {LedgerRec(
                         {Rec("TAcntProperty", "Cash", {{"CarriedValue", Value::Float(1e300)}})})}),
         {"Cash.CarriedValue の読み込み中のｴﾗｰ: 不正なﾌﾟﾛﾊﾟﾃｨの値です"},
         2},
        {"slip reference to a subject",
         BookRec({}, {LedgerRec(
                         {Rec("TAcntProperty", "Cash", {},
                              {Rec("TAllotNote", "", {{"Slip", Value::Ident("Ledger.Cash")}})})})}),
         {"TAllotNote.Slip の読み込み中のｴﾗｰ: 不正なﾌﾟﾛﾊﾟﾃｨの値です"},
         3},
    };
}

TEST_F(BookStream, RecoverableErrorsWarnAndTheRestLoads) {
    for (const BrokenCase& c : BrokenCases()) {
        SCOPED_TRACE(c.what);
        // The fixture's list would otherwise still hold the warnings of the previous case.
        warnings.clear();
        TAccountBook* book = ReplaceCurrentBook();
        ReadComponentStream(StreamOf(c.root), *book);
        EXPECT_EQ(warnings, c.warnings);
        ASSERT_TRUE(Ledger(book));
        EXPECT_EQ(CountClass(Ledger(book), TAcntSubject::StaticClass()), c.subjects);
        EXPECT_FALSE(AnyLoading(book));
    }
}

// When the data ends too early the read throws, but objects that were already complete stay in the
// book and are no longer marked as loading. Objects still being read are removed, except a folder
// whose finished slips are worth keeping.
TEST_F(BookStream, FatalErrorsKeepWhatWasReadCompletely) {
    TAccountBook* rich = RichBook();
    std::string data = WriteComponentStream(*rich);
    // Both numbers must be taken while the rich book still exists, since the next replacement of
    // the current book ends it.
    int richSubjects = CountClass(Ledger(rich), TAcntSubject::StaticClass());
    size_t pendingBefore = PendingReferenceCount();
    // Cut inside the third slip: ledger, income subject and two slips are complete, the slip
    // being read goes, the folder stays; the notes lose their slips (pending references dropped).
    size_t third =
        data.find(Short("TSlip"), data.find(Short("TSlip"), data.find(Short("TSlip")) + 1) + 1);
    TAccountBook* book = ReplaceCurrentBook();
    try {
        ReadComponentStream(std::string_view(data).substr(0, third + 50), *book);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(SjisToUtf8(e.Message()), "ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
    }
    ASSERT_TRUE(Ledger(book));
    EXPECT_EQ(CountClass(Ledger(book), TAcntSubject::StaticClass()), richSubjects);
    EXPECT_TRUE(IncomeSubject(book));
    ASSERT_TRUE(SlipFolder(book));
    EXPECT_EQ(SlipFolder(book)->SlipCount(), 2);
    EXPECT_FALSE(AnyLoading(book));
    // The references of the failed read must not stay behind, where a later read would try to set
    // them.
    EXPECT_EQ(PendingReferenceCount(), pendingBefore);
    // The first slip itself was read completely, yet the note does not point to it: references are
    // set only when the read comes to its end, and this one did not.
    EXPECT_EQ(FindSubject(Ledger(book), sj("現金"))->GetNote(0)->Slip(), nullptr);
    EXPECT_EQ(FindSubject(Ledger(book), sj("現金"))->GetNote(0)->Name(), "");
    // A subject made afterwards gets its GUID name: the ledger is no longer loading.
    EXPECT_EQ((new TAcntProperty(Ledger(book)))->Name().size(), 33u);

    // Cut inside the name of the folder's first slip: the folder is the object being read.
    book = ReplaceCurrentBook();
    // The length byte 05 in the search text keeps it from matching the class name TSlipFolder,
    // which starts with the same letters but has the length 0B. The cut after three bytes leaves
    // only that length byte and two letters.
    size_t first = data.find(Short("TSlip"));
    EXPECT_THROW(ReadComponentStream(std::string_view(data).substr(0, first + 3), *book),
                 EReadError);
    EXPECT_FALSE(SlipFolder(book));
    EXPECT_TRUE(IncomeSubject(book));

    // Every cut of a small book fails with one of the two texts and leaves no loading object.
    std::string small = WriteComponentStream(*NewDefaultBook(1998));
    // Lengths 0, 97, 194 and so on are tried, so the cuts fall at many different places within the
    // records, and the empty stream is among them.
    for (size_t n = 0; n < small.size(); n += 97) {
        TAccountBook* b = ReplaceCurrentBook();
        try {
            ReadComponentStream(std::string_view(small).substr(0, n), *b);
            ADD_FAILURE() << n;
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message() == sj("ｽﾄﾘｰﾑからの読み込みｴﾗｰ") ||
                        e.Message() == sj("不正なｽﾄﾘｰﾑ ﾌｫｰﾏｯﾄ"));
        }
        EXPECT_FALSE(AnyLoading(b)) << n;
    }
}

// Errors at the very start must be found before any object is made, so the book has to be empty
// afterwards. Each case names the reading function it is meant for, because the same bytes can be
// right for one and wrong for the other.
TEST_F(BookStream, BadSignatureAndHeader) {
    struct Case {
        std::string data;
        bool resource;
    };
    std::string stream = WriteComponentStream(*NewDefaultBook(1998));
    std::string file = WriteResourceStream(*CurrentBook);
    Case cases[] = {
        {"TPF1" + stream.substr(4), false},
        {"", false},
        {file, false},                            // a header where the stream should start
        {"\xFF\x0B\x00"s + file.substr(3), true}, // wrong resource type
        {stream, true},                           // no header
        {"\xFF\x0A\x00TACCOUNTBOOK"s, true},      // no end of the name within the header
    };
    for (const Case& c : cases) {
        TAccountBook* b = ReplaceCurrentBook();
        try {
            if (c.resource)
                ReadResourceStream(c.data, *b);
            else
                ReadComponentStream(c.data, *b);
            ADD_FAILURE() << Hex(c.data.substr(0, 8));
        } catch (const EReadError& e) {
            // Fewer than 4 bytes cannot hold the signature, so there the reader may report the end
            // of the data instead of a bad format.
            bool known = e.Message() == sj("不正なｽﾄﾘｰﾑ ﾌｫｰﾏｯﾄ") ||
                         (c.data.size() < 4 && e.Message() == sj("ｽﾄﾘｰﾑからの読み込みｴﾗｰ"));
            EXPECT_TRUE(known) << SjisToUtf8(e.Message());
        }
        EXPECT_EQ(b->ComponentCount(), 0);
    }
    // The name and the flags of the header are not checked.
    file.replace(3, 12, "XXXXXXXXXXXX");
    // The closing zero is at 3 + 12 = 15, so this changes the first flag byte, at 16.
    file[file.find('\0', 3) + 1] = 0x7F;
    ReadResourceStream(file, *ReplaceCurrentBook());
    EXPECT_TRUE(Ledger(CurrentBook));
}

// A reference whose module does not exist is no error: it waits, without a warning, and is tried
// again at the end of later reads, whatever book those fill.
TEST_F(BookStream, PendingReferencesKeptUntilTheirModuleExists) {
    ObjectRecord waiting = BookRec(
        {}, {Rec("TSubjectRefList", "L", {},
                 {Rec("TSubjectRefContainer", "", {{"Subject", Value::Ident("Later.Rent")}})})});
    TAccountBook* first = Read(StreamOf(waiting));
    EXPECT_EQ(PendingReferenceCount(), 1u);
    auto* list = As<TSubjectRefList>(first->FindComponent("L"));

    // Another module named Later appears in a later read, outside this book: resolved then.
    ComponentPtr<TAcntLoss> later(new TAcntLoss(nullptr));
    later->SetName("Later");
    auto* rent = new TAcntLoss(later.get());
    rent->SetName("Rent");
    ComponentPtr<TAccountBook> other(new TAccountBook(RootModule));
    // This stream holds no reference of its own. It is read only because the end of a read is the
    // moment at which waiting references are tried again.
    ReadComponentStream(StreamOf(Rec("TAccountBook", "Other")), *other);
    EXPECT_EQ(PendingReferenceCount(), 0u);
    EXPECT_EQ(list->SubjectOf(0), rent);
    // The entry goes before the subject it refers to, which is destroyed with its module on the
    // next line.
    list->Entry(0)->Delete();
    later.reset();

    // Dropped with the root of its read.
    Read(StreamOf(waiting));
    EXPECT_EQ(PendingReferenceCount(), 1u);
    ReplaceCurrentBook();
    EXPECT_EQ(PendingReferenceCount(), 0u);

    // A referrer destroyed while its entry waits is forgotten, not dereferenced.
    TAccountBook* third = Read(StreamOf(waiting));
    EXPECT_EQ(PendingReferenceCount(), 1u);
    third->FindComponent("L")->Free();
    ReadComponentStream(StreamOf(Rec("TAccountBook", "Other")), *other);
    // The module Later is gone by now, so the entry cannot have been resolved; the count is 0 only
    // because the entry was dropped along with its referrer.
    EXPECT_EQ(PendingReferenceCount(), 0u);
}

// Thousands of references (more than fit the reader's first blocks), read with the stream's bytes
// kept and with them going behind the reader: a slip lists its notes in the order they were read,
// errors come in read order, and references to a module yet to come wait for it.
TEST_F(BookStream, ManyReferencesSetInReadOrder) {
    // With 500 slips and 1500 notes per subject, each slip gets three notes from A and three from
    // B. As 7 and 500 have no common factor, B reaches all slips too, but in another order: slip 1
    // gets the notes 1, 501 and 1001 of A and 143, 643 and 1143 of B.
    constexpr int kSlips = 500, kNotes = 1500;
    auto slipOfA = [](int j) { return j % kSlips; };
    auto slipOfB = [](int j) { return (j * 7) % kSlips; };
    std::vector<ObjectRecord> notesA, notesB, slips;
    for (int j = 0; j < kNotes; ++j) {
        auto note = [&](int slip) {
            return Rec("TAllotNote", "",
                       {{"Slip", Value::Ident("SlipFolder.X" + std::to_string(slip))}});
        };
        notesA.push_back(note(slipOfA(j)));
        notesB.push_back(note(slipOfB(j)));
    }
    for (int i = 0; i < kSlips; ++i)
        slips.push_back(Rec("TSlip", "X" + std::to_string(i), {{"SlipNo", Value::Integer(i + 1)}}));
    auto entry = [](std::string name, std::string text) {
        return Rec("TSubjectRefContainer", std::move(name),
                   {{"Subject", Value::Ident(std::move(text))}});
    };
    // The folder and its slips stand after the notes, so no note can find its slip when its
    // reference is read. The list mixes three outcomes: E1 and E3 wait for a module, E2 and E4
    // name slips and are refused, and E5 is set.
    ObjectRecord root = BookRec(
        {},
        {LedgerRec({Rec("TAcntProperty", "A", {}, notesA), Rec("TAcntProperty", "B", {}, notesB)}),
         Rec("TSlipFolder", "SlipFolder", {}, slips),
         Rec("TSubjectRefList", "L", {},
             {entry("E1", "Later.R"), entry("E2", "SlipFolder.X1"), entry("E3", "Later.R"),
              entry("E4", "slipfolder.x2"), entry("E5", "Ledger.a")})});
    const std::string stream = StreamOf(root);

    // The same stream is read twice. A callback that does nothing is enough for the second round:
    // its presence alone tells the reader that bytes may go, so that it has to keep the reference
    // texts some other way.
    for (bool releasing : {false, true}) {
        SCOPED_TRACE(releasing ? "bytes going behind the reader" : "bytes kept");
        warnings.clear();
        TAccountBook* book = ReplaceCurrentBook();
        ReadComponentStream(stream, *book,
                            releasing ? ReadProgress([](size_t) {}) : ReadProgress());
        EXPECT_EQ(warnings, (std::vector<std::string>{
                                "E2.Subject の読み込み中のｴﾗｰ: 不正なﾌﾟﾛﾊﾟﾃｨの値です",
                                "E4.Subject の読み込み中のｴﾗｰ: 不正なﾌﾟﾛﾊﾟﾃｨの値です"}));
        auto* a = As<TAcntSubject>(Ledger(book)->FindComponent("A"));
        auto* b = As<TAcntSubject>(Ledger(book)->FindComponent("B"));
        ASSERT_TRUE(a && b);
        // The order is worked out from the stream: A stands before B in the ledger, so a slip
        // lists its notes from A first and those from B after them, each in rising order.
        std::vector<std::vector<TAllotNote*>> expected(kSlips);
        for (int j = 0; j < kNotes; ++j)
            expected[size_t(slipOfA(j))].push_back(a->GetNote(j));
        for (int j = 0; j < kNotes; ++j)
            expected[size_t(slipOfB(j))].push_back(b->GetNote(j));
        TSlipFolder* folder = SlipFolder(book);
        ASSERT_EQ(folder->SlipCount(), kSlips);
        for (int i = 0; i < kSlips; ++i) {
            TSlip* slip = As<TSlip>(folder->FindComponent("X" + std::to_string(i)));
            ASSERT_TRUE(slip);
            std::vector<TAllotNote*> notes;
            for (int k = 0; k < slip->NoteCount(); ++k)
                notes.push_back(slip->GetNote(k));
            ASSERT_EQ(notes, expected[size_t(i)]) << i;
        }
        auto* list = As<TSubjectRefList>(book->FindComponent("L"));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->SubjectOf(4), a);
        // Only E1 and E3 are left. The refused references E2 and E4 are finished with their
        // warnings and are not tried again.
        EXPECT_EQ(PendingReferenceCount(), 2u);

        ComponentPtr<TAcntLoss> later(new TAcntLoss(nullptr));
        later->SetName("Later");
        auto* rent = new TAcntLoss(later.get());
        rent->SetName("R");
        ComponentPtr<TAccountBook> other(new TAccountBook(RootModule));
        ReadComponentStream(StreamOf(Rec("TAccountBook", "Other")), *other);
        EXPECT_EQ(PendingReferenceCount(), 0u);
        EXPECT_EQ(list->SubjectOf(0), rent);
        EXPECT_EQ(list->SubjectOf(2), rent);
        // Both entries that refer to rent are removed before its module goes at the end of the
        // round. Deleting the first moves the others up by one, so the third is then at 1.
        list->Entry(0)->Delete();
        list->Entry(1)->Delete(); // the former third
    }
}

// An error that ends a read while earlier reads' references are being set (here the warning's
// presenter gives up) leaves the references of the reads not reached waiting in their place.
TEST_F(BookStream, ReferencesOfOtherReadsWaitOnWhenSettingOthersFails) {
    auto waiting = [](const char* text) {
        return StreamOf(BookRec(
            {}, {Rec("TSubjectRefList", "L", {},
                     {Rec("TSubjectRefContainer", "", {{"Subject", Value::Ident(text)}})})}));
    };
    Read(waiting("Later.R"));
    ComponentPtr<TAccountBook> second(new TAccountBook(RootModule));
    ReadComponentStream(waiting("Later2.Q"), *second);
    ASSERT_EQ(PendingReferenceCount(), 2u);

    // The first read's entry now names a list, no subject: its warning ends the next read.
    ComponentPtr<TAccountBook> later(new TAccountBook(RootModule));
    later->SetName("Later");
    (new TSubjectRefList(later.get()))->SetName("R");
    SetReadErrorPresenter([](const std::string&) { throw std::runtime_error("given up"); });
    ComponentPtr<TAccountBook> third(new TAccountBook(RootModule));
    EXPECT_THROW(
        ReadComponentStream(
            StreamOf(Rec("TAccountBook", "Third", {{"Year", Value::Integer(1998)}})), *third),
        std::runtime_error);
    SetUp();
    EXPECT_EQ(PendingReferenceCount(), 1u);

    ComponentPtr<TAcntLoss> later2(new TAcntLoss(nullptr));
    later2->SetName("Later2");
    auto* q = new TAcntLoss(later2.get());
    q->SetName("Q");
    ComponentPtr<TAccountBook> fourth(new TAccountBook(RootModule));
    ReadComponentStream(StreamOf(Rec("TAccountBook", "Fourth")), *fourth);
    EXPECT_EQ(PendingReferenceCount(), 0u);
    auto* list = As<TSubjectRefList>(second->FindComponent("L"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->SubjectOf(0), q);
    list->Entry(0)->Delete();
}

} // namespace
} // namespace zf
