/*
 * Pins down the tagged binary format for values and component trees, in both directions. Writer
 * tests compare exact bytes, so the format cannot drift even if reader and writer change together.
 * Reader tests take bytes built by hand or written a moment before and check the result, the end
 * position and the error text. Values come first, then records made of a class name, a name,
 * properties and children, which are built from those values. In general the error text tells data
 * that ends too early from data that makes no sense, and both from a value of the wrong kind for a
 * typed read.
 */
#include "storage/ValueStream.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <limits>

namespace zf {
namespace {

std::string Hex(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s.push_back(char(b));
    return s;
}

// A short string is a length byte and then the text, without a tag. The text must not exceed 255
// bytes, the most one byte can count.
std::string Short(std::string_view s) {
    return char(s.size()) + std::string(s);
}

// Runs f and returns the message of the EReadError it throws ("" when none).
template <class F> std::string ReadErrorOf(F f) {
    try {
        f();
    } catch (const EReadError& e) {
        return e.Message();
    }
    return "";
}

TEST(ValueWriter, GoldenProperty) {
    ValueWriter w;
    w.WriteShortString("Year");
    w.WriteInteger(1998);
    // The property name has no tag, just its length 4 and the letters. The value has tag 3 for a
    // two-byte integer, and 1998 = 0x07CE is stored low byte first.
    EXPECT_EQ(w.Bytes(), Hex({0x04, 'Y', 'e', 'a', 'r', 0x03, 0xCE, 0x07}));
}

TEST(ValueWriter, GoldenDate) {
    ValueWriter w;
    w.WriteDouble(35796.0);
    // Tag 5 is followed by an 80-bit extended number, low byte first, not by an 8-byte double.
    // 35796 = 0x8BD4 fills the top of the mantissa, hence D4 8B, and 0x400E is the exponent 15
    // plus the bias 16383. As a TDateTime it is 1 January 1998.
    EXPECT_EQ(w.Bytes(), Hex({0x05, 0, 0, 0, 0, 0, 0, 0xD4, 0x8B, 0x0E, 0x40}));
}

TEST(ValueWriter, IntegersUseTheSmallestForm) {
    // The cases lie on both sides of the signed limits: -128 to 127 take tag 2 and one byte,
    // -32768 to 32767 tag 3 and two bytes, and wider values tag 4 and four bytes.
    struct Case {
        int32_t value;
        std::string bytes;
    } cases[] = {
        {0, Hex({2, 0})},
        {127, Hex({2, 0x7F})},
        {-128, Hex({2, 0x80})},
        {128, Hex({3, 0x80, 0})},
        {-129, Hex({3, 0x7F, 0xFF})},
        {32767, Hex({3, 0xFF, 0x7F})},
        {-32768, Hex({3, 0x00, 0x80})},
        {32768, Hex({4, 0, 0x80, 0, 0})},
        {-32769, Hex({4, 0xFF, 0x7F, 0xFF, 0xFF})},
        {std::numeric_limits<int32_t>::min(), Hex({4, 0, 0, 0, 0x80})},
    };
    for (const Case& c : cases) {
        ValueWriter w;
        w.WriteInteger(c.value);
        EXPECT_EQ(w.Bytes(), c.bytes) << c.value;
        ValueReader r(w.Bytes());
        EXPECT_EQ(r.ReadIntegerValue(), c.value);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(ValueWriter, StringsAndShortStringLimits) {
    ValueWriter w;
    w.WriteString(std::string(255, 'a'));
    // 255 bytes is the longest text whose length fits one byte, under tag 6. One byte more
    // switches to tag 12 with a four-byte length, so 256 becomes 00 01 00 00.
    EXPECT_EQ(w.Bytes().substr(0, 2), Hex({6, 0xFF}));
    EXPECT_EQ(w.Bytes().size(), 2u + 255);

    ValueWriter lw;
    lw.WriteString(std::string(256, 'b'));
    EXPECT_EQ(lw.Bytes().substr(0, 5), Hex({12, 0x00, 0x01, 0, 0}));
    EXPECT_EQ(lw.Bytes().size(), 5u + 256);
    ValueReader r(lw.Bytes());
    EXPECT_EQ(r.ReadStringValue(), std::string(256, 'b'));

    ValueWriter sw;
    // Short strings and identifiers have no long form: the text is cut to 255 bytes without an
    // error. The identifier differs by its tag 7.
    sw.WriteShortString(std::string(300, 'c'));
    sw.WriteIdent(std::string(256, 'd'));
    EXPECT_EQ(sw.Bytes(),
              Hex({0xFF}) + std::string(255, 'c') + Hex({7, 0xFF}) + std::string(255, 'd'));
}

TEST(ValueWriter, MoneyIsTheAmountInYen) {
    ValueWriter w;
    // Money is counted in units of 1/10000 yen but has no tag of its own: 12345000 units are
    // stored as the float 1234.5 and scaled back on reading.
    w.WriteMoneyUnits(12345000);
    ValueWriter d;
    d.WriteDouble(1234.5);
    EXPECT_EQ(w.Bytes(), d.Bytes());
    ValueReader r(w.Bytes());
    EXPECT_EQ(r.ReadMoneyUnitsValue(), 12345000);
}

TEST(ValueWriter, ResourceHeader) {
    ValueWriter w;
    // The header ends in a four-byte length that is not yet known, so 0 is written. The returned
    // value must be handed to EndResourceHeader once the content is written.
    size_t at = w.BeginResourceHeader("TAccountBook");
    EXPECT_EQ(w.Bytes(),
              Hex({0xFF, 0x0A, 0x00}) + "TACCOUNTBOOK" + Hex({0, 0x30, 0x10, 0, 0, 0, 0}));
    EXPECT_EQ(w.Bytes().size(), 22u);
    w.WriteSignature();
    w.WriteBytes(std::string(300, 'x'));
    w.EndResourceHeader(at);
    // The length counts what follows the header: 4 bytes of signature and 300 of content make 304
    // = 0x130. It sits at offset 18, behind 1 + 2 + 12 + 1 + 2 bytes.
    EXPECT_EQ(w.Bytes().substr(18, 4), Hex({0x30, 0x01, 0, 0}));

    ValueReader r(w.Bytes());
    ResourceHeader h = r.ReadResourceHeader();
    EXPECT_EQ(h.name, "TACCOUNTBOOK");
    EXPECT_EQ(h.length, 304u);
    EXPECT_EQ(r.Position(), 22u);
    r.ReadSignature();

    // The name is cut at 63 bytes; Shift-JIS trail bytes are not upper-cased.
    ValueWriter n;
    n.BeginResourceHeader(std::string(70, 'z'));
    EXPECT_EQ(n.Bytes().substr(3, 64), std::string(63, 'Z') + '\0');
    ValueWriter k;
    // 0x61 is the second byte of a two-byte character here, though it equals ASCII a; changing it
    // would make another character. The x after it stands alone and becomes X.
    k.BeginResourceHeader("\x83\x61x");
    EXPECT_EQ(k.Bytes().substr(3, 4), std::string("\x83\x61X\0", 4));
}

TEST(ValueReader, BadHeadersAndSignatures) {
    const std::string name = "TACCOUNTBOOK";
    const std::string good = Hex({0xFF, 0x0A, 0}) + name + Hex({0, 0x30, 0x10, 0, 0, 0, 0});
    // Even an empty stream counts as bad format here. The read error comes in the last case, where
    // 20 bytes hold the name and flags but two of the four length bytes.
    struct Case {
        const char* what;
        std::string bytes;
        const std::string& message;
    } cases[] = {
        {"empty", "", BadFormatText()},
        {"first byte", Hex({0xFE, 0x0A, 0}) + name + Hex({0, 0x30, 0x10, 0, 0, 0, 0}),
         BadFormatText()},
        {"type", Hex({0xFF, 0x0B, 0}) + name + Hex({0, 0x30, 0x10, 0, 0, 0, 0}), BadFormatText()},
        {"type high byte", Hex({0xFF, 0x0A, 1}) + name + Hex({0, 0x30, 0x10}), BadFormatText()},
        {"no name end in 79 bytes", Hex({0xFF, 0x0A, 0}) + std::string(100, 'N'), BadFormatText()},
        {"ends in the length", good.substr(0, 20), ReadErrorText()},
    };
    for (const Case& c : cases) {
        ValueReader r(c.bytes);
        EXPECT_EQ(ReadErrorOf([&] { r.ReadResourceHeader(); }), c.message) << c.what;
    }
    // Flags and length are not checked.
    std::string odd = Hex({0xFF, 0x0A, 0, 'A', 0, 1, 2, 9, 9, 9, 9}) + "TPF0";
    ValueReader r(odd);
    EXPECT_EQ(r.ReadResourceHeader().name, "A");
    EXPECT_EQ(r.Position(), 11u);

    const std::pair<std::string, const std::string*> signatures[] = {
        {"TPF1", &BadFormatText()}, {"tpf0", &BadFormatText()}, {"TPF", &ReadErrorText()}};
    for (const auto& [bytes, message] : signatures) {
        ValueReader s(bytes);
        EXPECT_EQ(ReadErrorOf([&] { s.ReadSignature(); }), *message) << bytes;
    }
    EXPECT_EQ(ReadErrorText(), sj("ｽﾄﾘｰﾑからの読み込みｴﾗｰ"));
    EXPECT_EQ(BadFormatText(), sj("不正なｽﾄﾘｰﾑ ﾌｫｰﾏｯﾄ"));
}

// One value of every tag, nested lists and collections included.
std::vector<Value> EveryKind() {
    Value list;
    list.tag = ValueTag::List;
    list.list = {Value::Integer(1), Value::String("x"), Value::Nil()};
    Value nested;
    nested.tag = ValueTag::List;
    nested.list = {list, Value()};
    nested.list[1].tag = ValueTag::List;
    Value set;
    set.tag = ValueTag::Set;
    set.set = {"fsBold", "fsItalic"};
    Value emptySet;
    emptySet.tag = ValueTag::Set;
    Value coll;
    coll.tag = ValueTag::Collection;
    coll.collection.resize(2);
    coll.collection[0].props = {{"Width", Value::Integer(64)}, {"Caption", Value::String("a")}};
    coll.collection[1].index = 3;
    coll.collection[1].props = {{"Sub", nested}};
    // Forms that WriteInteger and WriteString would not pick: 5 fits one byte and the text below
    // fits a short length. They must keep the tag they had, or rewriting a stream would change its
    // bytes.
    Value wideSmall;
    wideSmall.tag = ValueTag::Int32;
    wideSmall.integer = 5;
    Value shortLong;
    shortLong.tag = ValueTag::LString;
    shortLong.bytes = "kept long";
    return {Value::Integer(-7),
            Value::Integer(1998),
            Value::Integer(-100000),
            wideSmall,
            Value::Float(35796.0),
            Value::MoneyUnits(-12345000),
            Value::String(""),
            Value::String(sj("現金")),
            Value::String(std::string(1000, 'L')),
            shortLong,
            Value::Ident("dcDebtor"),
            Value::Bool(false),
            Value::Bool(true),
            Value::Nil(),
            Value::Binary(std::string("\0\1\2", 3)),
            list,
            nested,
            set,
            emptySet,
            coll};
}

TEST(ValueReader, EveryTagRoundTripsAndSkips) {
    for (const Value& v : EveryKind()) {
        ValueWriter w;
        w.WriteValue(v);
        w.WriteByte(0x5A); // sentinel after the value
        ValueReader r(w.Bytes());
        Value back = r.ReadValue();
        EXPECT_EQ(back, v) << int(v.tag);
        EXPECT_EQ(r.Position(), w.Bytes().size() - 1) << int(v.tag);

        ValueReader s(w.Bytes());
        // Skipping has to stop at the same byte as reading, or whatever follows would be read from
        // the middle of a value.
        s.SkipValue();
        EXPECT_EQ(s.Position(), w.Bytes().size() - 1) << int(v.tag);

        ValueWriter again;
        again.WriteValue(back);
        again.WriteByte(0x5A);
        EXPECT_EQ(again.Bytes(), w.Bytes()) << int(v.tag);
    }
}

TEST(ValueReader, KnownLayoutsOfSetsAndCollections) {
    // Set: short strings ended by an empty one.
    std::string set = Hex({11}) + Short("fsBold") + Short("fsUnderline") + Hex({0});
    ValueReader r(set);
    Value v = r.ReadValue();
    EXPECT_EQ(v.set, (std::vector<std::string>{"fsBold", "fsUnderline"}));
    EXPECT_TRUE(r.AtEnd());
    // Collection: items as lists of property entries, an item may start with its index.
    std::string coll = Hex({14, 1}) + Short("Width") + Hex({2, 50, 0, 2, 9, 1, 0, 0});
    // 14 opens the collection and 1 the first item; 2 50 is the width and 0 closes the item. Then
    // 2 9 is an index of 9, 1 0 an item without properties, and the last 0 closes the collection.
    ValueReader c(coll);
    Value cv = c.ReadValue();
    ASSERT_EQ(cv.collection.size(), 2u);
    EXPECT_FALSE(cv.collection[0].index);
    EXPECT_EQ(cv.collection[0].props[0].first, "Width");
    EXPECT_EQ(cv.collection[0].props[0].second.integer, 50);
    EXPECT_EQ(cv.collection[1].index, 9);
    EXPECT_TRUE(cv.collection[1].props.empty());
    EXPECT_TRUE(c.AtEnd());
}

TEST(ValueReader, MalformedValues) {
    auto nest = [](int depth) {
        return std::string(depth, char(1)) + Hex({2, 0}) + std::string(depth, char(0));
    };
    // Bad format is for bytes that cannot mean a value, such as tag 15 or an integer where an
    // item's list should open. A read error is for data that stops: the long string claims
    // 0xFFFFFFFF bytes and has one, the extended number has nine of its ten.
    struct Case {
        const char* what;
        std::string bytes;
        const std::string& message;
    } cases[] = {
        {"unknown tag", Hex({15}), BadFormatText()},
        {"end marker as a value", Hex({0}), BadFormatText()},
        {"lists nested too deep", nest(ValueReader::kMaxNesting + 1), BadFormatText()},
        {"collection item without list", Hex({14, 2, 1, 2, 1, 0}), BadFormatText()},
        {"long string longer than the data", Hex({12, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}),
         ReadErrorText()},
        {"binary longer than the data", Hex({10, 5, 0, 0, 0, 'a'}), ReadErrorText()},
        {"short string longer than the data", Hex({6, 3, 'a', 'b'}), ReadErrorText()},
        {"unterminated list", Hex({1, 2, 0}), ReadErrorText()},
        {"unterminated set", Hex({11, 1, 'a'}), ReadErrorText()},
        {"cut extended", Hex({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF}), ReadErrorText()},
        {"cut int32", Hex({4, 1, 2, 3}), ReadErrorText()},
    };
    for (const Case& c : cases) {
        ValueReader r(c.bytes);
        EXPECT_EQ(ReadErrorOf([&] { r.ReadValue(); }), c.message) << c.what;
        ValueReader s(c.bytes);
        EXPECT_EQ(ReadErrorOf([&] { s.SkipValue(); }), c.message) << c.what;
    }
    const std::string deepest = nest(ValueReader::kMaxNesting);
    ValueReader ok(deepest);
    EXPECT_NO_THROW(ok.SkipValue());
    EXPECT_TRUE(ok.AtEnd());
}

TEST(ValueReader, TypedReadsAcceptTheirTagsAndLeaveOthers) {
    ValueWriter w;
    w.WriteInteger(300);
    w.WriteInteger(2);
    w.WriteDouble(0.5);
    w.WriteMoneyUnits(5);
    w.WriteString("s");
    w.WriteIdent("dmLinear");
    w.WriteBool(true);
    ValueReader r(w.Bytes());

    // A refused read leaves the position at the tag, so another kind can be tried. The reads below
    // rely on this, asking for the same 300 first as a string and then as a double.
    size_t at = r.Position();
    EXPECT_EQ(ReadErrorOf([&] { r.ReadStringValue(); }), BadPropValueText());
    EXPECT_EQ(r.Position(), at);
    EXPECT_EQ(r.ReadDoubleValue(), 300.0);
    EXPECT_EQ(r.ReadMoneyUnitsValue(), 20000);
    EXPECT_EQ(ReadErrorOf([&] { r.ReadIntegerValue(); }), BadPropValueText());
    EXPECT_EQ(r.ReadDoubleValue(), 0.5);
    EXPECT_EQ(r.ReadMoneyUnitsValue(), 5);
    EXPECT_EQ(ReadErrorOf([&] { r.ReadIdentValue(); }), BadPropValueText());
    EXPECT_EQ(r.ReadStringValue(), "s");
    EXPECT_EQ(r.ReadIdentValue(), "dmLinear");
    EXPECT_TRUE(r.ReadBoolValue());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(ReadErrorOf([&] { r.ReadBoolValue(); }), ReadErrorText());

    // Money beyond int64 is refused, the value left in place.
    ValueWriter big;
    // 1e16 yen would be 1e20 units, above the int64 limit of about 9.2e18.
    big.WriteDouble(1e16);
    ValueReader b(big.Bytes());
    EXPECT_EQ(ReadErrorOf([&] { b.ReadMoneyUnitsValue(); }), BadPropValueText());
    EXPECT_EQ(b.Position(), 0u);
}

TEST(ValueConversions, WhatEachPropertyKindAccepts) {
    const Value i = Value::Integer(-3), f = Value::Float(2.25), s = Value::String("t"),
                l = Value::String(std::string(300, 'l')), id = Value::Ident("dmExp"),
                t = Value::Bool(true), n = Value::Nil();
    EXPECT_EQ(ValueAsInteger(i), -3);
    // A kind that does not fit gives nullopt, not an exception, and 2.25 is not rounded to an
    // integer. Integers do widen: -3 becomes -3.0 as a double and -30000 as money units.
    EXPECT_EQ(ValueAsInteger(f), std::nullopt);
    EXPECT_EQ(ValueAsDouble(i), -3.0);
    EXPECT_EQ(ValueAsDouble(f), 2.25);
    EXPECT_EQ(ValueAsDouble(s), std::nullopt);
    EXPECT_EQ(ValueAsMoneyUnits(i), -30000);
    EXPECT_EQ(ValueAsMoneyUnits(f), 22500);
    EXPECT_EQ(ValueAsMoneyUnits(Value::Float(1e300)), std::nullopt);
    EXPECT_EQ(ValueAsMoneyUnits(id), std::nullopt);
    EXPECT_EQ(ValueAsString(s), "t");
    EXPECT_EQ(ValueAsString(l), std::string(300, 'l'));
    EXPECT_EQ(ValueAsString(id), std::nullopt);
    EXPECT_EQ(ValueAsIdent(id), "dmExp");
    // Booleans and nil are accepted where an identifier is wanted, under the names True, False and
    // nil.
    EXPECT_EQ(ValueAsIdent(t), "True");
    EXPECT_EQ(ValueAsIdent(Value::Bool(false)), "False");
    EXPECT_EQ(ValueAsIdent(n), "nil");
    EXPECT_EQ(ValueAsIdent(s), std::nullopt);
}

ObjectRecord SampleTree() {
    ObjectRecord folder{"TSlipFolder", "SlipFolder", {{"LastSlipNo", Value::Integer(0)}}, {}};
    ObjectRecord entry{"TSubjectRefContainer",
                       "",
                       {{"Subject", Value::Ident("Loss.Cash")},
                        {"Col", Value::Integer(0)},
                        {"Row", Value::Integer(0)}},
                       {}};
    ObjectRecord list{"TSubjectRefList", "L1", {{"CollectionName", Value::String("x")}}, {entry}};
    ObjectRecord book{"TAccountBook",
                      "AccountBook1",
                      {{"Year", Value::Integer(1998)},
                       {"StartDate", Value::Float(35796.0)},
                       {"Deprec.Volume", Value::Integer(1)}},
                      {folder, list}};
    return book;
}

TEST(ObjectRecords, GoldenRecord) {
    ObjectRecord folder{"TSlipFolder", "SlipFolder", {{"LastSlipNo", Value::Integer(0)}}, {}};
    ValueWriter w;
    WriteRecord(w, folder);
    // No counts are stored. The three zeros after tag 2 are the integer 0, the end of the
    // properties and the end of the children.
    EXPECT_EQ(w.Bytes(),
              Short("TSlipFolder") + Short("SlipFolder") + Short("LastSlipNo") + Hex({2, 0, 0, 0}));
}

TEST(ObjectRecords, StreamsBackToBackRoundTrip) {
    ValueWriter w;
    for (int i = 0; i < 3; ++i) {
        w.WriteSignature();
        WriteRecord(w, SampleTree());
    }
    ValueReader r(w.Bytes());
    int streams = 0;
    // No separator or length lies between the streams: a record read one byte too far or too short
    // would break the next signature.
    while (!r.AtEnd()) {
        r.ReadSignature();
        EXPECT_EQ(ReadRecord(r), SampleTree());
        ++streams;
    }
    EXPECT_EQ(streams, 3);
}

TEST(ObjectRecords, PrefixIsAcceptedAndIgnored) {
    const std::string body = Short("TSlip") + Short("S1") + Hex({0, 0});
    for (const std::string& prefix :
         {std::string(), Hex({0xF0}), Hex({0xF1}), Hex({0xF2, 2, 5}), Hex({0xF6, 4, 1, 0, 0, 0})}) {
        // A first byte of 0xF0 or more is a prefix, not a name length. With 0xF2 and 0xF6 an
        // integer follows, here in the one-byte and the four-byte form, and has to be read past.
        const std::string bytes = prefix + body;
        ValueReader r(bytes);
        ObjectRecord rec = ReadRecord(r);
        EXPECT_EQ(rec.className, "TSlip");
        EXPECT_EQ(rec.name, "S1");
        EXPECT_TRUE(r.AtEnd());
    }
    const std::string badBytes = Hex({0xF2, 6, 0}) + body;
    ValueReader bad(badBytes);
    EXPECT_EQ(ReadErrorOf([&] { ReadRecord(bad); }), BadFormatText());

    // A class name whose length byte looks like a prefix or like the end of the owner's
    // children (an empty one, readable behind a prefix) is written behind a prefix.
    for (size_t length : {250, 0}) {
        ObjectRecord odd{std::string(length, 'C'), "N", {}, {}};
        ObjectRecord owner{"TForm", "F", {}, {odd}};
        ValueWriter w;
        WriteRecord(w, owner);
        // The child starts at offset 9, behind 6 bytes for TForm, 2 for F and 1 for the end of the
        // properties. Its length byte would be 0xFA, in the range of the prefixes, or 0, the end
        // of the children.
        EXPECT_EQ(w.Bytes().substr(9, 2), Hex({0xF0, uint8_t(length)}));
        ValueReader r(w.Bytes());
        EXPECT_EQ(ReadRecord(r), owner) << length;
    }
}

TEST(ObjectRecords, EveryTruncationIsAReadError) {
    ObjectRecord tree = SampleTree();
    // Properties are kept as a list, so the repeated name loses nothing and the cuts below fall
    // inside values of each kind.
    for (const Value& v : EveryKind())
        tree.props.emplace_back("P", v);
    ValueWriter w;
    w.WriteSignature();
    WriteRecord(w, tree);
    const std::string& all = w.Bytes();
    for (size_t n = 0; n < all.size(); ++n) {
        ValueReader r(std::string_view(all).substr(0, n));
        ASSERT_EQ(ReadErrorOf([&] {
                      r.ReadSignature();
                      ReadRecord(r);
                  }),
                  ReadErrorText())
            << n;
    }
    ValueReader r(all);
    r.ReadSignature();
    EXPECT_EQ(ReadRecord(r), tree);
}

TEST(ObjectRecords, NestingIsBounded) {
    // Gives depth + 1 nested records, the outermost at depth 0. Each has class T, an empty name
    // and no properties, and the zeros at the end close the children from the inside out.
    auto chain = [](int depth) {
        std::string s;
        for (int i = 0; i <= depth; ++i)
            s += Short("T") + Short("") + Hex({0});
        return s + std::string(depth + 1, char(0));
    };
    const std::string deepest = chain(kMaxRecordDepth), tooDeep = chain(kMaxRecordDepth + 1);
    ValueReader ok(deepest);
    EXPECT_NO_THROW(ReadRecord(ok));
    EXPECT_TRUE(ok.AtEnd());
    ValueReader deep(tooDeep);
    EXPECT_EQ(ReadErrorOf([&] { ReadRecord(deep); }), BadFormatText());
}

} // namespace
} // namespace zf
