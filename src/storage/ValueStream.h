#pragma once
#include "platform/Errors.h"
#include "storage/Extended.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zf {

// The tag byte in front of every value of a component stream.
enum class ValueTag : uint8_t {
    Null = 0, // end of a list
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
};

struct CollectionItem;

// One value of any tag, as read. Integers keep the width they were stored in, so a value read
// and written again gives the same bytes.
struct Value {
    ValueTag tag = ValueTag::Nil;
    int32_t integer = 0;                    // Int8, Int16, Int32
    Extended80 extended{};                  // Extended
    std::string bytes;                      // String, LString, Ident, Binary
    std::vector<std::string> set;           // Set: the identifiers
    std::vector<Value> list;                // List
    std::vector<CollectionItem> collection; // Collection

    // Defined where CollectionItem is complete (Value and CollectionItem refer to each other).
    Value();
    Value(const Value&);
    Value(Value&&) noexcept;
    Value& operator=(const Value&);
    Value& operator=(Value&&) noexcept;
    ~Value();

    static Value Integer(int32_t v); // smallest form
    static Value Float(double v);
    static Value Extended(const Extended80& e);
    static Value MoneyUnits(int64_t units);
    static Value String(std::string s); // tag 6 up to 255 bytes, else 12
    static Value Ident(std::string s);
    static Value Bool(bool b);
    static Value Nil();
    static Value Binary(std::string bytes);

    bool operator==(const Value& o) const;
};

// An item of a collection: an optional integer (the item's index) and, inside a list, its
// property entries.
struct CollectionItem {
    std::optional<int32_t> index;
    std::vector<std::pair<std::string, Value>> props;
    bool operator==(const CollectionItem& o) const;
};

// Conversions of a value read to what a property accepts; nullopt for a tag it does not
// accept (the caller reports "不正なﾌﾟﾛﾊﾟﾃｨの値です" and goes on).
std::optional<int32_t> ValueAsInteger(const Value& v);    // 2, 3, 4
std::optional<double> ValueAsDouble(const Value& v);      // 5 (nearest double), 2, 3, 4
std::optional<int64_t> ValueAsMoneyUnits(const Value& v); // 5 (x10000 half even), 2, 3, 4
std::optional<std::string> ValueAsString(const Value& v); // 6, 12
// 7, and 8, 9, 13 as the identifiers "False", "True", "nil" (enumerations).
std::optional<std::string> ValueAsIdent(const Value& v);

// Appends stream bytes to a buffer: its own, or one given (for a header and several streams
// in one file).
class ValueWriter {
public:
    ValueWriter() : out_(&own_) {}
    explicit ValueWriter(std::string& out) : out_(&out) {}
    ValueWriter(const ValueWriter&) = delete;
    ValueWriter& operator=(const ValueWriter&) = delete;

    const std::string& Bytes() const { return *out_; }
    // Moves the bytes out of a writer with its own buffer.
    std::string TakeBytes() { return std::move(*out_); }
    void Reserve(size_t bytes) { out_->reserve(bytes); }
    size_t Position() const { return out_->size(); }

    // FF, 0A 00, the class name upper-cased (ASCII letters, at most 63 bytes), 0, 30 10, and a
    // 4-byte length of 0. Returns the offset of that length for EndResourceHeader.
    size_t BeginResourceHeader(std::string_view className);
    // Patches the length with the bytes written since the header.
    void EndResourceHeader(size_t lengthOffset);

    void WriteSignature(); // "TPF0"
    // A length byte and the bytes, cut at 255 bytes (names, property names).
    void WriteShortString(std::string_view s);
    // Value writers: the tag, then its payload. A property entry is WriteShortString(name)
    // followed by one of them.
    void WriteInteger(int32_t v); // tag 2, 3 or 4, the smallest that holds v
    void WriteExtended(const Extended80& e);
    void WriteDouble(double v) { WriteExtended(DoubleToExtended(v)); }
    void WriteMoneyUnits(int64_t units) { WriteExtended(UnitsToExtended(units)); }
    void WriteString(std::string_view s); // tag 6 up to 255 bytes, else tag 12
    void WriteIdent(std::string_view s);  // tag 7, cut at 255 bytes
    void WriteBool(bool b);
    void WriteBinary(std::string_view bytes);
    void WriteListBegin() { WriteByte(uint8_t(ValueTag::List)); }
    void WriteListEnd() { WriteByte(0); }
    void WriteEndMarker() { WriteByte(0); } // ends properties, children, lists
    // Any value; integers keep a stored width that holds them.
    void WriteValue(const Value& v);

    void WriteByte(uint8_t b) { out_->push_back(char(b)); }
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteBytes(std::string_view bytes) { out_->append(bytes); }

private:
    std::string own_;
    std::string* out_;
};

// A fatal error of a read at a known place: Offset() counts bytes from the start of the data the
// reader was given (a file's first byte is 0). Message() is the reason, or, after InFile, the
// text that names the file and the place.
class EStreamDamaged : public EReadError {
public:
    EStreamDamaged(std::string reason, size_t offset)
        : EReadError(reason), reason_(std::move(reason)), offset_(offset) {}
    size_t Offset() const { return offset_; }
    const std::string& Reason() const { return reason_; }
    // "<file> は壊れています（N バイト目）: <reason>", N counted from 1; the path in UTF-8.
    EStreamDamaged InFile(const std::string& path) const;

private:
    EStreamDamaged(std::string message, std::string reason, size_t offset)
        : EReadError(std::move(message)), reason_(std::move(reason)), offset_(offset) {}
    std::string reason_;
    size_t offset_;
};

struct ResourceHeader {
    std::string name;    // as stored, not checked
    uint32_t length = 0; // as stored, not checked
};

// Reads stream bytes without trusting them: every read checks what remains first and throws
// EStreamDamaged("ｽﾄﾘｰﾑからの読み込みｴﾗｰ") at the end of the data when the data ends early; no
// length read from the data sizes an allocation before those bytes are known to be there. A
// malformed structure (bad header or signature, unknown tag, nesting deeper than kMaxNesting)
// throws EReadError("不正なｽﾄﾘｰﾑ ﾌｫｰﾏｯﾄ").
class ValueReader {
public:
    static constexpr int kMaxNesting = 64;

    // The reader views the bytes; they must outlive it.
    explicit ValueReader(std::string_view data, size_t position = 0)
        : data_(data), pos_(position <= data.size() ? position : data.size()) {}
    ValueReader(std::string&&, size_t = 0) = delete;

    size_t Position() const { return pos_; }
    void SetPosition(size_t p) { pos_ = p <= data_.size() ? p : data_.size(); }
    size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    std::string_view Data() const { return data_; }

    // Reads at most 79 bytes: FF, 0A 00, a name ended by 0, then skips flags and length.
    ResourceHeader ReadResourceHeader();
    void ReadSignature();
    // A byte F0..FF before an object record; bit 1 means a child position (an integer value)
    // follows, which is read and dropped. Returns the prefix byte when there was one.
    std::optional<uint8_t> ReadPrefixIfAny();
    std::string ReadShortString();

    // Inline: a book's read calls these a few times for every byte of a record.
    ValueTag PeekTag() const {
        Need(1);
        return ValueTag(uint8_t(data_[pos_]));
    }
    ValueTag ReadTag() { return ValueTag(ReadByte()); }
    bool EndOfList() const { return PeekTag() == ValueTag::Null; }
    void ReadListEnd() { // the 0 tag; anything else is a format error
        if (ReadTag() != ValueTag::Null)
            ThrowBadFormat();
    }
    void ReadListBegin(); // tag 1

    Value ReadValue();
    void SkipValue();

    // Typed reads of one value: a tag they do not accept throws
    // EReadError("不正なﾌﾟﾛﾊﾟﾃｨの値です") with the position left at the tag.
    int32_t ReadIntegerValue();    // 2, 3, 4
    Extended80 ReadExtendedRaw();  // 5
    double ReadDoubleValue();      // 5, 2, 3, 4
    int64_t ReadMoneyUnitsValue(); // 5, 2, 3, 4; also thrown when out of range
    std::string ReadStringValue(); // 6, 12
    std::string ReadIdentValue();  // 7
    bool ReadBoolValue();          // 8, 9

    uint8_t ReadByte() {
        Need(1);
        return uint8_t(data_[pos_++]);
    }
    uint16_t ReadU16();
    uint32_t ReadU32();
    std::string_view ReadBytes(size_t n) {
        Need(n);
        std::string_view r(data_.data() + pos_, n);
        pos_ += n;
        return r;
    }

    [[noreturn]] static void ThrowBadFormat();

private:
    void Need(size_t n) const {
        if (n > Remaining())
            ThrowEndOfData();
    }
    [[noreturn]] void ThrowEndOfData() const;
    // Reads one value into out, or skips it when out is null.
    void TakeValueAt(int depth, Value* out);
    int32_t ReadIntegerPayload(ValueTag tag);

    std::string_view data_;
    size_t pos_;
};

// Message texts of the reading errors, in Shift-JIS.
const std::string& ReadErrorText();    // ｽﾄﾘｰﾑからの読み込みｴﾗｰ
const std::string& BadFormatText();    // 不正なｽﾄﾘｰﾑ ﾌｫｰﾏｯﾄ
const std::string& BadPropValueText(); // 不正なﾌﾟﾛﾊﾟﾃｨの値です

// An object record without a model behind it, for streams of toolkit objects and for dumps.
struct ObjectRecord {
    std::string className, name;
    std::vector<std::pair<std::string, Value>> props;
    std::vector<ObjectRecord> children;
    bool operator==(const ObjectRecord& o) const;
};

// One record: class name, name, property entries, 0, children, 0. No prefix is written
// except before an empty class name or one of 240 bytes or more (their length bytes would read
// as the end of the owner's children or as a prefix).
void WriteRecord(ValueWriter& w, const ObjectRecord& record);
// One record, a prefix accepted; records nested deeper than kMaxRecordDepth are a format error.
constexpr int kMaxRecordDepth = 256;
ObjectRecord ReadRecord(ValueReader& r);

} // namespace zf
