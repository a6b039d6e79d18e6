/*
 * Encodes and decodes the tagged binary values of a component stream, with the resource header,
 * signature and object records around them. ValueWriter appends to a string and picks the smallest
 * form that holds a number or text, while ValueReader moves a position over borrowed bytes and
 * checks what remains before taking them. Value holds one decoded value, and the ValueAs functions
 * turn it into what a property accepts. WriteRecord and ReadRecord build whole object trees from
 * these parts. Lists, property entries and children end with a zero byte, so reader and writer
 * must agree on where each one stands.
 */
#include "storage/ValueStream.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cstring>

namespace zf {
namespace {

constexpr std::string_view kSignature = "TPF0";
// The most that a one-byte length can count.
constexpr size_t kShortMax = 255;
constexpr size_t kHeaderReadMax = 79;
constexpr size_t kHeaderNameMax = 63;

[[noreturn]] void ThrowBadFormat() {
    ValueReader::ThrowBadFormat();
}
[[noreturn]] void ThrowBadValue() {
    throw EReadError(BadPropValueText());
}

bool IsIntegerTag(ValueTag t) {
    return t == ValueTag::Int8 || t == ValueTag::Int16 || t == ValueTag::Int32;
}

// 127 gives Int8, 128 gives Int16 and -32769 gives Int32.
ValueTag SmallestIntegerTag(int32_t v) {
    if (v >= -128 && v <= 127)
        return ValueTag::Int8;
    if (v >= -32768 && v <= 32767)
        return ValueTag::Int16;
    return ValueTag::Int32;
}

// Tells whether a stored width can still hold the number; a tag that is not an integer gives
// false.
bool Fits(ValueTag t, int32_t v) {
    return t == ValueTag::Int32 || (t == ValueTag::Int16 && v >= -32768 && v <= 32767) ||
           (t == ValueTag::Int8 && v >= -128 && v <= 127);
}

// Shift-JIS lead bytes: the byte after one is a trail byte and may look like an ASCII letter.
bool IsSjisLead(uint8_t b) {
    // The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes with no
    // trail byte.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace

const std::string& ReadErrorText() {
    return sj("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
}
const std::string& BadFormatText() {
    return sj("不正なｽﾄﾘｰﾑ ﾌｫｰﾏｯﾄ");
}
const std::string& BadPropValueText() {
    return sj("不正なﾌﾟﾛﾊﾟﾃｨの値です");
}

EStreamDamaged EStreamDamaged::InFile(const std::string& path) const {
    // Built from reason_ and not from the current message, so a second call does not name a file
    // twice. Offset 0 is shown as byte 1, while the new error keeps the offset counted from 0.
    return EStreamDamaged(Utf8ToSjis(path) + sj(" は壊れています（") + std::to_string(offset_ + 1) +
                              sj(" バイト目）: ") + reason_,
                          reason_, offset_);
}

// ---- Value ----

Value::Value() = default;
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;
// Written out: clang 14 crashes on a defaulted comparison of these recursive types.
bool Value::operator==(const Value& o) const {
    // The tag counts too, so 5 stored as Int16 differs from 5 stored as Int8. Fields the tag does
    // not use are compared as well; the factories and the reader leave them at their defaults.
    return tag == o.tag && integer == o.integer && extended == o.extended && bytes == o.bytes &&
           set == o.set && list == o.list && collection == o.collection;
}

bool CollectionItem::operator==(const CollectionItem& o) const {
    return index == o.index && props == o.props;
}

Value Value::Integer(int32_t v) {
    Value r;
    r.tag = SmallestIntegerTag(v);
    r.integer = v;
    return r;
}

Value Value::Float(double v) {
    return Extended(DoubleToExtended(v));
}

Value Value::Extended(const Extended80& e) {
    Value r;
    r.tag = ValueTag::Extended;
    r.extended = e;
    return r;
}

Value Value::MoneyUnits(int64_t units) {
    return Extended(UnitsToExtended(units));
}

Value Value::String(std::string s) {
    Value r;
    // The size must be read before the next line moves the string away.
    r.tag = s.size() <= kShortMax ? ValueTag::String : ValueTag::LString;
    r.bytes = std::move(s);
    return r;
}

Value Value::Ident(std::string s) {
    Value r;
    r.tag = ValueTag::Ident;
    // Kept at full length here; the cut to 255 bytes happens when it is written.
    r.bytes = std::move(s);
    return r;
}

Value Value::Bool(bool b) {
    Value r;
    r.tag = b ? ValueTag::True : ValueTag::False;
    return r;
}

Value Value::Nil() {
    return Value();
}

Value Value::Binary(std::string bytes) {
    Value r;
    r.tag = ValueTag::Binary;
    r.bytes = std::move(bytes);
    return r;
}

std::optional<int32_t> ValueAsInteger(const Value& v) {
    if (IsIntegerTag(v.tag))
        return v.integer;
    return std::nullopt;
}

std::optional<double> ValueAsDouble(const Value& v) {
    if (v.tag == ValueTag::Extended)
        return ExtendedToDouble(v.extended);
    if (IsIntegerTag(v.tag))
        return double(v.integer);
    return std::nullopt;
}

std::optional<int64_t> ValueAsMoneyUnits(const Value& v) {
    int64_t units = 0;
    if (v.tag == ValueTag::Extended) {
        // A number that cannot be expressed in units gives nullopt, the same answer as a wrong
        // tag.
        if (ExtendedToUnits(v.extended, units))
            return units;
        return std::nullopt;
    }
    if (IsIntegerTag(v.tag) && IntegerToUnits(v.integer, units))
        return units;
    return std::nullopt;
}

std::optional<std::string> ValueAsString(const Value& v) {
    if (v.tag == ValueTag::String || v.tag == ValueTag::LString)
        return v.bytes;
    return std::nullopt;
}

std::optional<std::string> ValueAsIdent(const Value& v) {
    switch (v.tag) {
    case ValueTag::Ident:
        return v.bytes;
    // These tags carry no bytes, so the text is supplied here and an enumeration can look it up
    // like a stored identifier.
    case ValueTag::False:
        return std::string("False");
    case ValueTag::True:
        return std::string("True");
    case ValueTag::Nil:
        return std::string("nil");
    default:
        return std::nullopt;
    }
}

// ---- ValueWriter ----

void ValueWriter::WriteU16(uint16_t v) {
    // Low byte first whatever the machine's own order: 0x1234 becomes 34 12.
    char b[2] = {char(uint8_t(v)), char(uint8_t(v >> 8))};
    out_->append(b, 2);
}

void ValueWriter::WriteU32(uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = char(uint8_t(v >> (8 * i)));
    out_->append(b, 4);
}

size_t ValueWriter::BeginResourceHeader(std::string_view className) {
    WriteByte(0xFF);
    WriteU16(0x000A);
    std::string name(className.substr(0, kHeaderNameMax));
    for (size_t i = 0; i < name.size(); ++i) {
        uint8_t b = uint8_t(name[i]);
        // Skips the trail byte, which may equal a small letter: in 83 61 the 61 is half of a
        // character, and raising it to 41 would change the text.
        if (IsSjisLead(b))
            ++i;
        else if (b >= 'a' && b <= 'z')
            name[i] = char(b - 'a' + 'A');
    }
    WriteBytes(name);
    WriteByte(0);
    WriteU16(0x1030);
    // An offset and not a pointer, because later appends may move the buffer.
    size_t lengthOffset = Position();
    WriteU32(0);
    return lengthOffset;
}

void ValueWriter::EndResourceHeader(size_t lengthOffset) {
    // Counts from just after the length field: with the field at 12 and a buffer of 116 bytes, the
    // length is 116 - 16 = 100. The loop then overwrites the four placeholder bytes in place.
    uint32_t length = uint32_t(out_->size() - (lengthOffset + 4));
    for (int i = 0; i < 4; ++i)
        (*out_)[lengthOffset + i] = char(uint8_t(length >> (8 * i)));
}

void ValueWriter::WriteSignature() {
    WriteBytes(kSignature);
}

void ValueWriter::WriteShortString(std::string_view s) {
    // The cut comes before the length byte is written, so the byte and the text agree. An empty
    // text gives a single 0, the same byte as an end marker.
    s = s.substr(0, kShortMax);
    WriteByte(uint8_t(s.size()));
    WriteBytes(s);
}

void ValueWriter::WriteInteger(int32_t v) {
    // The reader learns the payload's size from the tag alone, so the branches below must match
    // it: -2 is tag 2 and FE, -300 is tag 3 and D4 FE.
    ValueTag t = SmallestIntegerTag(v);
    WriteByte(uint8_t(t));
    if (t == ValueTag::Int8)
        WriteByte(uint8_t(v));
    else if (t == ValueTag::Int16)
        WriteU16(uint16_t(v));
    else
        WriteU32(uint32_t(v));
}

void ValueWriter::WriteExtended(const Extended80& e) {
    WriteByte(uint8_t(ValueTag::Extended));
    WriteBytes(std::string_view(reinterpret_cast<const char*>(e.data()), e.size()));
}

void ValueWriter::WriteString(std::string_view s) {
    // 255 bytes still take the one-byte length; 256 need the long form with its four-byte length.
    if (s.size() <= kShortMax) {
        WriteByte(uint8_t(ValueTag::String));
        WriteShortString(s);
    } else {
        WriteByte(uint8_t(ValueTag::LString));
        WriteU32(uint32_t(s.size()));
        WriteBytes(s);
    }
}

void ValueWriter::WriteIdent(std::string_view s) {
    WriteByte(uint8_t(ValueTag::Ident));
    WriteShortString(s);
}

void ValueWriter::WriteBool(bool b) {
    WriteByte(uint8_t(b ? ValueTag::True : ValueTag::False));
}

void ValueWriter::WriteBinary(std::string_view bytes) {
    WriteByte(uint8_t(ValueTag::Binary));
    WriteU32(uint32_t(bytes.size()));
    WriteBytes(bytes);
}

void ValueWriter::WriteValue(const Value& v) {
    switch (v.tag) {
    case ValueTag::Int8:
    case ValueTag::Int16:
    case ValueTag::Int32: {
        // A 5 read as Int16 goes back out as Int16, but if the number has since become 70000 it is
        // widened to Int32 and not cut.
        ValueTag t = Fits(v.tag, v.integer) ? v.tag : SmallestIntegerTag(v.integer);
        WriteByte(uint8_t(t));
        if (t == ValueTag::Int8)
            WriteByte(uint8_t(v.integer));
        else if (t == ValueTag::Int16)
            WriteU16(uint16_t(v.integer));
        else
            WriteU32(uint32_t(v.integer));
        break;
    }
    case ValueTag::Extended:
        WriteExtended(v.extended);
        break;
    case ValueTag::String:
        // May change the tag: a String whose bytes have grown past 255 is written as LString.
        WriteString(v.bytes);
        break;
    case ValueTag::LString: // kept long even when short, so bytes read are written back
        WriteByte(uint8_t(ValueTag::LString));
        WriteU32(uint32_t(v.bytes.size()));
        WriteBytes(v.bytes);
        break;
    case ValueTag::Ident:
        WriteIdent(v.bytes);
        break;
    case ValueTag::False:
    case ValueTag::True:
    case ValueTag::Nil:
    case ValueTag::Null:
        WriteByte(uint8_t(v.tag));
        break;
    case ValueTag::Binary:
        WriteBinary(v.bytes);
        break;
    case ValueTag::List:
        WriteListBegin();
        for (const Value& item : v.list)
            WriteValue(item);
        WriteListEnd();
        break;
    case ValueTag::Set:
        WriteByte(uint8_t(ValueTag::Set));
        for (const std::string& name : v.set)
            if (!name.empty()) // an empty name would end the set
                WriteShortString(name);
        // The zero length ends the set, so an empty set is the tag and one 0.
        WriteShortString("");
        break;
    case ValueTag::Collection:
        WriteByte(uint8_t(ValueTag::Collection));
        for (const CollectionItem& item : v.collection) {
            // The index is optional and has no marker; the reader tells it from the item's list by
            // the tag that comes next.
            if (item.index)
                WriteInteger(*item.index);
            WriteListBegin();
            for (const auto& [name, value] : item.props) {
                WriteShortString(name);
                WriteValue(value);
            }
            WriteListEnd();
        }
        // Closes the collection itself, after the 0 that closed the last item. One item with no
        // index and no properties gives 0E 01 00 00.
        WriteListEnd();
        break;
    }
}

// ---- ValueReader ----

uint16_t ValueReader::ReadU16() {
    Need(2);
    uint16_t v = uint16_t(uint8_t(data_[pos_]) | (uint8_t(data_[pos_ + 1]) << 8));
    pos_ += 2;
    return v;
}

uint32_t ValueReader::ReadU32() {
    Need(4);
    uint32_t v = 0;
    // Goes from the highest byte down, so the first byte read from the stream ends up lowest.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(data_[pos_ + i]);
    pos_ += 4;
    return v;
}

ResourceHeader ValueReader::ReadResourceHeader() {
    // The window bounds the search for the name's end: after the three leading bytes and with its
    // 0 inside the 79, a name can have at most 75 bytes.
    std::string_view head = data_.substr(pos_, std::min(Remaining(), kHeaderReadMax));
    if (head.size() < 3 || uint8_t(head[0]) != 0xFF || head[1] != 0x0A || head[2] != 0)
        ThrowBadFormat();
    // nameEnd counts from the start of the header. For a name of 6 bytes it is 9, so 16 bytes must
    // be present and the length stands at 12; the check comes before the position moves.
    size_t nameEnd = head.find('\0', 3);
    if (nameEnd == std::string_view::npos)
        ThrowBadFormat();
    // Name, its 0, two bytes of flags, four of length.
    Need(nameEnd + 7);
    ResourceHeader h;
    h.name.assign(head.substr(3, nameEnd - 3));
    pos_ += nameEnd + 3;
    h.length = ReadU32();
    return h;
}

void ValueReader::ReadSignature() {
    if (ReadBytes(kSignature.size()) != kSignature)
        ThrowBadFormat();
}

std::optional<uint8_t> ValueReader::ReadPrefixIfAny() {
    Need(1);
    // Looks without taking the byte, since for an ordinary record it is the length of the class
    // name: 06 gives no prefix and stays unread, F2 is a prefix followed by a position.
    uint8_t b = uint8_t(data_[pos_]);
    if ((b & 0xF0) != 0xF0)
        return std::nullopt;
    ++pos_;
    if (b & 0x02) {
        ValueTag t = ReadTag();
        if (!IsIntegerTag(t))
            ThrowBadFormat();
        ReadIntegerPayload(t);
    }
    return b;
}

void ValueReader::ThrowEndOfData() const {
    // Reports where the data stops, not where the failed read began.
    throw EStreamDamaged(ReadErrorText(), data_.size());
}

void ValueReader::ThrowBadFormat() {
    throw EReadError(BadFormatText());
}

std::string ValueReader::ReadShortString() {
    uint8_t n = ReadByte();
    return std::string(ReadBytes(n));
}

void ValueReader::ReadListBegin() {
    if (ReadTag() != ValueTag::List)
        ThrowBadFormat();
}

// The caller must have checked for an integer tag, as other tags land in the four-byte case. The
// casts restore the sign: FE as Int8 is -2.
int32_t ValueReader::ReadIntegerPayload(ValueTag tag) {
    switch (tag) {
    case ValueTag::Int8:
        return int8_t(ReadByte());
    case ValueTag::Int16:
        return int16_t(ReadU16());
    default:
        return int32_t(ReadU32());
    }
}

Value ValueReader::ReadValue() {
    Value v;
    TakeValueAt(0, &v);
    return v;
}

void ValueReader::SkipValue() {
    TakeValueAt(0, nullptr);
}

// One switch for reading and skipping, so that both take the same bytes for every tag.
void ValueReader::TakeValueAt(int depth, Value* out) {
    // The outermost value has depth 0, so depth 64 is still accepted and 65 is refused. This
    // bounds the recursion on data that nests without end.
    if (depth > kMaxNesting)
        ThrowBadFormat();
    const ValueTag tag = ReadTag();
    if (out)
        out->tag = tag;
    switch (tag) {
    case ValueTag::Int8:
    case ValueTag::Int16:
    case ValueTag::Int32: {
        const int32_t integer = ReadIntegerPayload(tag);
        if (out)
            out->integer = integer;
        break;
    }
    case ValueTag::Extended: {
        std::string_view b = ReadBytes(10);
        if (out)
            std::memcpy(out->extended.data(), b.data(), 10);
        break;
    }
    case ValueTag::String:
    case ValueTag::Ident: {
        std::string_view b = ReadBytes(ReadByte());
        if (out)
            out->bytes.assign(b);
        break;
    }
    case ValueTag::LString:
    case ValueTag::Binary: {
        // ReadBytes compares the length with what remains before the copy, so a huge length over a
        // short rest throws without a large allocation.
        std::string_view b = ReadBytes(ReadU32());
        if (out)
            out->bytes.assign(b);
        break;
    }
    case ValueTag::False:
    case ValueTag::True:
    case ValueTag::Nil:
        break;
    case ValueTag::List:
        // The pointer to the new element stays good because this list does not grow again until
        // the call returns.
        while (!EndOfList())
            TakeValueAt(depth + 1, out ? &out->list.emplace_back() : nullptr);
        ReadListEnd();
        break;
    case ValueTag::Set:
        // A zero length is the end of the set and is consumed here, so no ReadListEnd follows.
        while (uint8_t n = ReadByte()) {
            std::string_view name = ReadBytes(n);
            if (out)
                out->set.emplace_back(name);
        }
        break;
    case ValueTag::Collection:
        while (!EndOfList()) {
            CollectionItem* item = out ? &out->collection.emplace_back() : nullptr;
            // An item starts with its index or straight with its list, and the peeked tag decides;
            // anything else fails in ReadListBegin.
            if (IsIntegerTag(PeekTag())) {
                const int32_t index = ReadIntegerPayload(ReadTag());
                if (item)
                    item->index = index;
            }
            ReadListBegin();
            while (!EndOfList()) {
                std::string_view name = ReadBytes(ReadByte());
                // Skipping passes null down, so nested values are walked for their length but not
                // stored.
                Value* value =
                    item ? &item->props.emplace_back(std::string(name), Value()).second : nullptr;
                TakeValueAt(depth + 1, value);
            }
            ReadListEnd();
        }
        ReadListEnd();
        break;
    default:
        ThrowBadFormat(); // 0 where a value stands, or an unknown tag
    }
}

int32_t ValueReader::ReadIntegerValue() {
    // The tag is peeked and refused before the position moves, so a caller that catches the error
    // can pass over the value with SkipValue and go on.
    ValueTag t = PeekTag();
    if (!IsIntegerTag(t))
        ThrowBadValue();
    ++pos_;
    return ReadIntegerPayload(t);
}

Extended80 ValueReader::ReadExtendedRaw() {
    if (PeekTag() != ValueTag::Extended)
        ThrowBadValue();
    // Asks for tag and payload together, so a value cut short leaves the position at its tag.
    Need(11);
    ++pos_;
    Extended80 e;
    std::memcpy(e.data(), ReadBytes(10).data(), 10);
    return e;
}

double ValueReader::ReadDoubleValue() {
    if (PeekTag() == ValueTag::Extended)
        return ExtendedToDouble(ReadExtendedRaw());
    return ReadIntegerValue();
}

int64_t ValueReader::ReadMoneyUnitsValue() {
    // ReadExtendedRaw has already moved past the value when the range check fails, so the start is
    // kept to go back to.
    size_t start = pos_;
    int64_t units = 0;
    if (PeekTag() == ValueTag::Extended) {
        if (!ExtendedToUnits(ReadExtendedRaw(), units)) {
            pos_ = start;
            ThrowBadValue();
        }
        return units;
    }
    IntegerToUnits(ReadIntegerValue(), units); // an int32 always fits
    return units;
}

std::string ValueReader::ReadStringValue() {
    ValueTag t = PeekTag();
    if (t != ValueTag::String && t != ValueTag::LString)
        ThrowBadValue();
    ++pos_;
    if (t == ValueTag::String)
        return ReadShortString();
    uint32_t n = ReadU32();
    return std::string(ReadBytes(n));
}

std::string ValueReader::ReadIdentValue() {
    // Takes the Ident tag alone; the wider reading of True, False and nil as identifiers is in
    // ValueAsIdent.
    if (PeekTag() != ValueTag::Ident)
        ThrowBadValue();
    ++pos_;
    return ReadShortString();
}

bool ValueReader::ReadBoolValue() {
    ValueTag t = PeekTag();
    if (t != ValueTag::False && t != ValueTag::True)
        ThrowBadValue();
    ++pos_;
    return t == ValueTag::True;
}

// ---- Object records ----

bool ObjectRecord::operator==(const ObjectRecord& o) const {
    // Order matters: the same properties or children in another order compare unequal.
    return className == o.className && name == o.name && props == o.props && children == o.children;
}

void WriteRecord(ValueWriter& w, const ObjectRecord& record) {
    // A class name of 240 bytes or more would start with a length byte read as a prefix, an
    // empty one with the end of the owner's children; an empty prefix before it keeps the record
    // readable. Ordinary records get no prefix.
    if (record.className.empty() || record.className.size() >= 0xF0)
        w.WriteByte(0xF0);
    w.WriteShortString(record.className);
    w.WriteShortString(record.name);
    for (const auto& [name, value] : record.props) {
        w.WriteShortString(name);
        w.WriteValue(value);
    }
    // Class "A" with no name, properties or children is 01 41 00 00 00: the class name, the empty
    // name and the two end markers.
    w.WriteEndMarker();
    for (const ObjectRecord& child : record.children)
        WriteRecord(w, child);
    w.WriteEndMarker();
}

namespace {

ObjectRecord ReadRecordAt(ValueReader& r, int depth) {
    // The outermost record has depth 0, so 256 levels below it are accepted.
    if (depth > kMaxRecordDepth)
        ThrowBadFormat();
    ObjectRecord rec;
    r.ReadPrefixIfAny();
    rec.className = r.ReadShortString();
    rec.name = r.ReadShortString();
    while (!r.EndOfList()) {
        // Read in a statement of its own: as arguments of one call, name and value could be read
        // in either order, and the name comes first in the stream.
        std::string name = r.ReadShortString();
        rec.props.emplace_back(std::move(name), r.ReadValue());
    }
    r.ReadListEnd();
    // Children follow one another with no count, so a nonzero byte means one more record. A prefix
    // byte is nonzero too, which lets a child with an empty class name be told from the end.
    while (!r.EndOfList())
        rec.children.push_back(ReadRecordAt(r, depth + 1));
    r.ReadListEnd();
    return rec;
}

} // namespace

// The position must be at the record, past any header and signature, and is left just after its
// last end marker.
ObjectRecord ReadRecord(ValueReader& r) {
    return ReadRecordAt(r, 0);
}

} // namespace zf
