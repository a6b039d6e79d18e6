/*
 * Stores a book's correction history as one hash-chained string of bytes and checks the book's
 * slips against it. On the way out, AppendRecordEntries turns entries into bytes with BodyOf and
 * the Put helpers and links each to the one before. On the way back, ReadRecord walks the bytes
 * with In and ParseBody, verifies the hashes, replays the entries to the last known content of the
 * slips and compares that with what ContentOf takes from the book. Writing and reading helpers
 * mirror each other, so a field added or moved in one must change in its partner too.
 */
#include "model/CorrectionRecord.h"

#include "model/BookText.h"
#include "platform/Sjis.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <tuple>
#include <unordered_map>

namespace zf {

namespace {

constexpr char kMagic[4] = {'Z', 'F', 'C', 'R'};
constexpr uint8_t kVersion = 1;
// Magic, version and count: the count therefore starts at byte 5, an offset that CountOf and the
// end of AppendRecordEntries use directly.
constexpr size_t kHeader = 4 + 1 + 4;
// The previous entry's hash followed by the entry's own. These are the last 64 bytes of an entry,
// and the link stored in the next entry is computed from them.
constexpr size_t kHashes = 2 * sizeof(RecordHash);

RecordHash Sha256(std::string_view bytes) {
    RecordHash h{};
    unsigned len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), h.data(), &len, EVP_sha256(), nullptr) != 1)
        throw Exception(sj("ハッシュを計算できません"));
    return h;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char(uint8_t(v >> (8 * i))));
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(char(uint8_t(v >> (8 * i))));
}
// Copies the bit pattern, so a date read back is the identical double; the == between two contents
// depends on that.
void PutF64(std::string& out, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    PutU64(out, v);
}
void PutText(std::string& out, const std::string& s) {
    PutU32(out, uint32_t(s.size()));
    out += s;
}

// Reads what PutX wrote; any read past the end marks the reader failed and answers zeros.
struct In {
    std::string_view s;
    size_t at = 0;
    bool failed = false;
    // Compares n with the bytes left instead of adding it to the position, so a huge length cannot
    // wrap. The starting position must not lie beyond the end, or the subtraction would wrap. A
    // failure sticks, which lets callers read several fields and test the flag once.
    bool Take(size_t n) {
        if (failed || s.size() - at < n) {
            failed = true;
            return false;
        }
        at += n;
        return true;
    }
    uint64_t Uint(int bytes) {
        if (!Take(size_t(bytes)))
            return 0;
        // Take has already moved past the field, so its bytes are found by counting back from the
        // new position.
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(uint8_t(s[at - size_t(bytes) + size_t(i)])) << (8 * i);
        return v;
    }
    double F64() {
        uint64_t v = Uint(8);
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    std::string Text() {
        const uint64_t n = Uint(4);
        if (!Take(size_t(n)))
            return {};
        return std::string(s.substr(at - size_t(n), size_t(n)));
    }
};

void PutContent(std::string& out, const SlipContent& c) {
    PutU32(out, uint32_t(c.slipNo));
    PutF64(out, c.date);
    PutText(out, c.summary);
    PutText(out, c.partner);
    PutU64(out, uint64_t(c.entered));
    PutU32(out, uint32_t(c.lines.size()));
    for (const SlipContent::Line& l : c.lines) {
        PutText(out, l.subject);
        out.push_back(l.debit ? 'D' : 'C');
        PutU64(out, uint64_t(l.units));
        // One byte holds both values: class 3 with the no-invoice flag gives 3 << 1 | 1 = 7, which
        // TakeContent splits into 7 >> 1 = 3 and 7 & 1 = 1. The class has to stay below 128 to
        // fit.
        out.push_back(char(uint8_t(l.taxClass << 1 | (l.noInvoice ? 1 : 0))));
    }
}

SlipContent TakeContent(In& in) {
    SlipContent c;
    c.slipNo = int32_t(in.Uint(4));
    c.date = in.F64();
    c.summary = in.Text();
    c.partner = in.Text();
    c.entered = int64_t(in.Uint(8));
    // The shortest line is an empty subject's length (4), the side (1), the units (8) and the tax
    // byte (1). With 30 bytes left, at most 30 / 14 = 2 lines are accepted.
    const uint64_t n = in.Uint(4);
    // Each line takes at least 14 bytes: a count beyond what is left is a damaged record.
    if (n > (in.s.size() - std::min(in.at, in.s.size())) / 14) {
        in.failed = true;
        return c;
    }
    for (uint64_t i = 0; i < n && !in.failed; ++i) {
        SlipContent::Line l;
        l.subject = in.Text();
        l.debit = in.Uint(1) == 'D';
        l.units = int64_t(in.Uint(8));
        const uint64_t tax = in.Uint(1);
        l.taxClass = uint8_t(tax >> 1);
        l.noInvoice = (tax & 1) != 0;
        c.lines.push_back(std::move(l));
    }
    return c;
}

std::string BodyOf(const RecordEntry& e) {
    std::string b;
    b.push_back(char(e.kind));
    PutF64(b, e.madeAt);
    PutU32(b, uint32_t(e.slipNo));
    // Bit 0 announces a before content and bit 1 an after content, so an entry with both writes 3.
    // ParseBody relies on these bits to know what follows.
    b.push_back(char((e.before ? 1 : 0) | (e.after ? 2 : 0)));
    if (e.before)
        PutContent(b, *e.before);
    if (e.after)
        PutContent(b, *e.after);
    PutText(b, e.oldName);
    PutText(b, e.newName);
    return b;
}

// Answers false for an unknown kind, a field running past the end, or bytes left over. The entry
// may then be partly filled. Its two hashes are not touched, since they are stored outside the
// body.
bool ParseBody(std::string_view body, RecordEntry& e) {
    In in{body};
    const uint64_t kind = in.Uint(1);
    if (kind < 1 || kind > 4)
        return false;
    e.kind = RecordKind(kind);
    e.madeAt = in.F64();
    e.slipNo = int32_t(in.Uint(4));
    const uint64_t flags = in.Uint(1);
    if (flags & 1)
        e.before = TakeContent(in);
    if (flags & 2)
        e.after = TakeContent(in);
    e.oldName = in.Text();
    e.newName = in.Text();
    return !in.failed && in.at == body.size();
}

// Needs at least the 5 bytes before the count; both callers make sure of a whole header first.
uint32_t CountOf(const std::string& bytes) {
    In in{bytes, 5};
    return uint32_t(in.Uint(4));
}

std::string Numbered(const char* utf8Before, int32_t slipNo, const char* utf8After) {
    return sj(utf8Before) + std::to_string(slipNo) + sj(utf8After);
}

} // namespace

SlipContent ContentOf(const TSlip* slip) {
    SlipContent c;
    c.slipNo = slip->SlipNo();
    c.date = slip->Date();
    c.summary = slip->Summary();
    c.partner = slip->Partner();
    c.entered = slip->Entered();
    for (int i = 0, n = slip->NoteCount(); i < n; ++i)
        if (const TAllotNote* note = slip->GetNote(i)) {
            // A note without a subject still gives a line, with an empty name, so its amount takes
            // part in the comparison.
            const TAcntSubject* owner = note->OwnerSubject();
            c.lines.push_back({owner ? owner->SubjectName() : std::string(),
                               note->DrCr() == dcDebtor, note->V().units, note->TaxClassByte(),
                               note->NoInvoice() != 0});
        }
    // A slip read back holds its notes in the order of the subject tree, not as they were
    // typed: debits first, then by subject and amount.
    std::sort(c.lines.begin(), c.lines.end(), [](const auto& a, const auto& b) {
        // Equality of contents compares lines position by position, hence the fixed order: debits
        // of 300 and 200 to the same subject come out as 200, 300.
        if (a.debit != b.debit)
            return a.debit;
        return std::tie(a.subject, a.units) < std::tie(b.subject, b.units);
    });
    return c;
}

bool IsLateEntry(TDateTime slipDate, TDateTime madeAt) {
    int y, m, d;
    DecodeDate(std::floor(slipDate), y, m, d);
    // A slip of 31 December 2023 gives month 14, which becomes February 2024; the day is cut to
    // 29, the last of that month. An entry made at any time on 29 February is still in time, one
    // on 1 March is late.
    m += kLateEntryMonths;
    y += (m - 1) / 12;
    m = (m - 1) % 12 + 1;
    const TDateTime limit = EncodeDate(y, m, std::min(d, DaysInMonth(y, m)));
    return std::floor(madeAt) > limit;
}

namespace {
const TDateTime kEnteredEpoch = 36526; // 1 January 2000
}

TDateTime EnteredAsDateTime(int64_t entered) {
    return kEnteredEpoch + double(entered) / 86400.0;
}

int64_t EnteredFromDateTime(TDateTime at) {
    // Rounds to the nearest second because most seconds have no exact value as a fraction of a
    // day; truncating could lose one on the way back.
    return std::llround((at - kEnteredEpoch) * 86400.0);
}

void AppendRecordEntries(TAccountBook* book, const std::vector<RecordEntry>& entries) {
    if (entries.empty())
        return;
    std::string& bytes = book->RecordBytes();
    // Anything shorter than a header is replaced by a fresh one with a count of 0.
    if (bytes.size() < kHeader) {
        bytes.assign(kMagic, 4);
        bytes.push_back(char(kVersion));
        PutU32(bytes, 0);
    }
    uint32_t count = CountOf(bytes);
    for (const RecordEntry& e : entries) {
        // The first entry links to 32 zero bytes, the value ReadRecord also starts from. The link
        // is taken before the new entry is appended, while the last 64 bytes still belong to the
        // one before.
        RecordHash previous{};
        if (count > 0 && bytes.size() >= kHeader + kHashes)
            previous = Sha256(std::string_view(bytes).substr(bytes.size() - kHashes));
        const std::string body = BodyOf(e);
        const RecordHash own = Sha256(body);
        PutU32(bytes, uint32_t(body.size()));
        bytes += body;
        bytes.append(reinterpret_cast<const char*>(previous.data()), previous.size());
        bytes.append(reinterpret_cast<const char*>(own.data()), own.size());
        ++count;
    }
    // Overwrites the count in place, low byte first: 258 becomes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        bytes[5 + size_t(i)] = char(uint8_t(count >> (8 * i)));
}

RecordReading ReadRecord(const TAccountBook* book) {
    RecordReading r;
    const std::string& bytes = book->CorrectionRecord();
    if (bytes.empty())
        return r;
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0 ||
        uint8_t(bytes[4]) != kVersion) {
        r.problems.push_back(sj("訂正削除履歴を読めません"));
        return r;
    }
    const uint32_t count = CountOf(bytes);
    size_t at = kHeader;
    RecordHash previous{};
    bool chainBroken = false;
    while (at < bytes.size()) {
        In in{bytes, at};
        const size_t bodyLen = size_t(in.Uint(4));
        // The order of the tests matters: the body must fit before its length is subtracted to see
        // whether the hashes fit, or the unsigned difference would wrap.
        if (in.failed || bytes.size() - in.at < bodyLen ||
            bytes.size() - in.at - bodyLen < kHashes) {
            r.problems.push_back(sj("訂正削除履歴の終わりが欠けています"));
            chainBroken = true;
            break;
        }
        const std::string_view whole = std::string_view(bytes).substr(at, 4 + bodyLen + kHashes);
        const std::string_view body = whole.substr(4, bodyLen);
        RecordEntry e;
        std::memcpy(e.previous.data(), whole.data() + 4 + bodyLen, 32);
        std::memcpy(e.own.data(), whole.data() + 4 + bodyLen + 32, 32);
        const int n = int(r.entries.size()) + 1;
        // Reading stops at the first entry that fails, and the message gives its position counted
        // from 1. The entries before it stay in the result.
        if (!ParseBody(body, e) || Sha256(body) != e.own || e.previous != previous) {
            r.problems.push_back(sj("訂正削除履歴の") + std::to_string(n) +
                                 sj("番目の記録が書き換えられています"));
            chainBroken = true;
            break;
        }
        previous = Sha256(whole.substr(whole.size() - kHashes));
        r.entries.push_back(std::move(e));
        at += whole.size();
    }
    // Entries missing whole from the end leave a chain that still fits, so the header's count is
    // what reveals them: 5 announced and 4 read is a problem.
    if (!chainBroken && r.entries.size() != count)
        r.problems.push_back(sj("訂正削除履歴の終わりが欠けています"));
    // With a broken chain the last recorded contents are incomplete, so comparing slips with them
    // would mean nothing.
    if (chainBroken)
        return r;

    // The last recorded content of every slip the record knows; null for a deleted one.
    std::unordered_map<int32_t, const SlipContent*> last;
    std::deque<SlipContent> renamedCopies; // stays put while it grows
    // The map points into these entries and into the copies, so r.entries must not grow or be
    // reordered from here on.
    for (const RecordEntry& e : r.entries) {
        switch (e.kind) {
        case RecordKind::Deleted:
            last[e.slipNo] = nullptr;
            break;
        case RecordKind::Renamed:
            for (auto& [no, content] : last) {
                if (!content)
                    continue;
                bool touches = false;
                for (const SlipContent::Line& l : content->lines)
                    touches |= l.subject == e.oldName;
                if (!touches)
                    continue;
                // Works on a copy because the entry itself must keep the content that was recorded
                // and hashed.
                SlipContent copy = *content;
                for (SlipContent::Line& l : copy.lines)
                    if (l.subject == e.oldName)
                        l.subject = e.newName;
                renamedCopies.push_back(std::move(copy));
                content = &renamedCopies.back();
            }
            break;
        default:
            // An entry without an after content leaves the slip's earlier state in force.
            if (e.after)
                last[e.slipNo] = &*e.after;
        }
    }
    const TSlipFolder* folder = SlipFolder(book);
    std::unordered_map<int32_t, bool> standing;
    for (int i = 0, n = folder ? folder->SlipCount() : 0; i < n; ++i) {
        const TSlip* slip = folder->GetSlip(i);
        const auto it = last.find(slip->SlipNo());
        // A slip the record has no content for has nothing to be compared with and is passed over.
        if (it == last.end())
            continue;
        standing[slip->SlipNo()] = true;
        if (!it->second)
            r.problems.push_back(
                Numbered("削除を記録した伝票 No.", slip->SlipNo(), " が帳簿にあります"));
        else if (!(ContentOf(slip) == *it->second))
            r.problems.push_back(
                Numbered("伝票 No.", slip->SlipNo(), " が訂正削除履歴の最後の記録と違います"));
    }
    // Deleted slips have a null content and are meant to be absent. Without a slip folder, every
    // other recorded slip is reported here.
    for (const auto& [no, content] : last)
        if (content && !standing.count(no))
            r.problems.push_back(Numbered("伝票 No.", no, " が記録なしに帳簿から消えています"));
    return r;
}

std::string RecordMismatchMessage(const RecordReading& reading) {
    std::string text =
        sj("訂正削除履歴と帳簿が合いません（プログラムの外で変更されたおそれがあります）");
    // With 7 problems, 5 are listed and the closing line counts the other 2.
    const size_t shown = std::min<size_t>(reading.problems.size(), 5);
    for (size_t i = 0; i < shown; ++i)
        text += "\n" + reading.problems[i];
    if (reading.problems.size() > shown)
        text += "\n" + sj("ほか") + std::to_string(reading.problems.size() - shown) + sj("件");
    return text;
}

namespace {
unsigned g_bookChanges = 0;
}

void CountBookChange() {
    // The counter wraps to 0 after the largest unsigned value, so compare a kept count for
    // equality, not for order.
    ++g_bookChanges;
}

unsigned BookChangeCount() {
    return g_bookChanges;
}

bool RecordCoversYear(const TAccountBook* book, std::string* why) {
    const TSlipFolder* folder = SlipFolder(book);
    int older = 0;
    for (int i = 0, n = folder ? folder->SlipCount() : 0; i < n; ++i)
        older += folder->GetSlip(i)->Entered() == 0 ? 1 : 0;
    // Tested before the record is read, which spares hashing it when the answer is already no. The
    // reason is written just when the answer is false; otherwise the caller's string stays as it
    // was.
    if (older > 0) {
        if (why)
            *why = std::to_string(older) + sj("件の伝票が訂正削除履歴の始まる前に入力されています（"
                                              "年の途中から記録された帳簿です）");
        return false;
    }
    const RecordReading reading = ReadRecord(book);
    if (!reading.Sound()) {
        if (why)
            *why = sj("訂正削除履歴と帳簿が合いません");
        return false;
    }
    return true;
}

} // namespace zf
