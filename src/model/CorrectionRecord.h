#pragma once
// 訂正削除履歴: the book's append-only record of every later change of a slip, kept as bytes in
// the book (so a copy carries it). Each entry holds the SHA-256 of the previous entry and of its
// own content; the reader checks the chain and that every slip the record knows still stands as
// it was last recorded. This detects a change made outside the program; it cannot prevent one.
//
// Bytes: "ZFCR", a version byte, the entry count (u32), then per entry its body's length (u32),
// the body, the previous entry's hash and the body's hash (32 bytes each). An entry's hash is that
// of its two hashes: it stands for its body and, through the chain, for every entry before.
// Integers are little endian, texts Shift-JIS with a u32 length. A slip's entry time is not an
// entry: the slip carries it (TSlip::Entered), so a book without corrections grows by a few bytes a
// slip.

#include "model/AcntCls.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zf {

// A slip's content as the record keeps it.
struct SlipContent {
    int32_t slipNo = 0;
    TDateTime date = 0;
    std::string summary;
    std::string partner;
    int64_t entered = 0; // TSlip::Entered
    struct Line {
        std::string subject; // the subject's name
        bool debit = true;
        int64_t units = 0;    // Currency units
        uint8_t taxClass = 0; // the line's own 消費税 class (TaxClass), 0 for the subject's
        bool noInvoice = false;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> lines;
    bool operator==(const SlipContent&) const = default;
};
SlipContent ContentOf(const TSlip* slip);

enum class RecordKind : uint8_t {
    Corrected = 1, // 訂正: before and after
    Deleted = 2,   // 削除: before
    Redated = 3,   // 会計年度の設定 moved the slip's date: before and after
    Renamed = 4,   // a subject's name changed: the recorded lines follow it
};

using RecordHash = std::array<uint8_t, 32>;

struct RecordEntry {
    RecordKind kind = RecordKind::Corrected;
    TDateTime madeAt = 0; // day serial with the time of day as fraction
    int32_t slipNo = 0;
    std::optional<SlipContent> before, after;
    std::string oldName, newName; // Renamed
    RecordHash previous{}, own{};
};

// Entries made later than this many months after their slip's date are late (遅延入力). The law
// names no period: two months is this program's reading of the usual processing period.
constexpr int kLateEntryMonths = 2;
bool IsLateEntry(TDateTime slipDate, TDateTime madeAt);

// Seconds since 1 January 2000 00:00 as a day serial with fraction, and back (TSlip::Entered).
TDateTime EnteredAsDateTime(int64_t entered);
int64_t EnteredFromDateTime(TDateTime at);

// Appends entries to the book's record (starting it when empty).
void AppendRecordEntries(TAccountBook* book, const std::vector<RecordEntry>& entries);

struct RecordReading {
    std::vector<RecordEntry> entries;  // as far as they could be read
    std::vector<std::string> problems; // Shift-JIS; empty when the record and the slips agree
    bool Sound() const { return problems.empty(); }
};
// Reads and checks the record against the book's slips. A book without a record is sound.
RecordReading ReadRecord(const TAccountBook* book);
// The warning shown when a reading has problems (the first few of them, then read-only).
std::string RecordMismatchMessage(const RecordReading& reading);

// Counts the announcements of the edit layer, so that what is worked out from a whole book (the
// record's check) can be kept until the book changes.
void CountBookChange();
unsigned BookChangeCount();

// Whether the record covers every slip of the book: each slip entered with this version (it
// carries its entry time) and the record sound. `why` (Shift-JIS) says what is missing.
bool RecordCoversYear(const TAccountBook* book, std::string* why = nullptr);

} // namespace zf
