/*
 * Turns the book's slips and its correction record into display rows, then into a table and a
 * print. HistoryRows reads the record first, because the record decides where a slip's 入力 row
 * takes its content from: the earliest recorded state with an entry time, or else the slip as it
 * stands. Rows from both sources are then merged by a stable sort on the time they were made. The
 * date, time and content functions produce the finished texts, so HistoryTable and HistoryPrint
 * only arrange them.
 */
#include "report/History.h"

#include "model/BookText.h"
#include "model/TaxClass.h"
#include "platform/Currency.h"
#include "platform/Sjis.h"
#include "report/Books.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace zf {

std::string HistoryDateText(TDateTime d) {
    int y, m, day;
    DecodeDate(std::floor(d), y, m, day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, day);
    return buf;
}

// The day fraction is rounded to whole seconds and clamped, so a time just before midnight stays
// on its own day. A fraction of 0.999999 gives 86399.9, which rounds to 86400 and is held at
// 86399, shown as 23:59:59 rather than 24:00:00.
std::string HistoryTimeText(TDateTime at) {
    const TDateTime day = std::floor(at);
    const int seconds = std::clamp(int(std::lround((at - day) * 86400.0)), 0, 86399);
    char buf[16];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return HistoryDateText(day) + buf;
}

std::string HistoryContentText(const SlipContent& c) {
    std::string t = HistoryDateText(c.date) + " " + c.summary;
    if (!c.partner.empty())
        t += " [" + c.partner + "]";
    bool first = true;
    // Two passes put the debit lines before the credit lines, whatever order the slip holds them
    // in.
    for (const bool debit : {true, false})
        for (const SlipContent::Line& l : c.lines)
            if (l.debit == debit) {
                t += first ? " " : " / ";
                first = false;
                t += sj(debit ? "借方 " : "貸方 ") + l.subject + " " +
                     FormatYenGrouped(Currency::FromUnits(l.units));
                // Class 0 prints no bracket at all, so the missing invoice note appears only
                // beside a tax class.
                if (l.taxClass != 0)
                    t += sj("（") + TaxClassText(TaxClass(l.taxClass)) +
                         (l.noInvoice ? sj("，インボイスなし") : std::string()) + sj("）");
            }
    return t;
}

namespace {
const char* KindText(RecordKind k) {
    switch (k) {
    case RecordKind::Corrected:
        return "訂正";
    case RecordKind::Deleted:
        return "削除";
    case RecordKind::Redated:
        return "日付変更";
    case RecordKind::Renamed:
        return "科目名変更";
    }
    // A kind without a case above gives an empty text.
    return "";
}
} // namespace

std::vector<HistoryRow> HistoryRows(const TAccountBook* book, const HistoryFilter& filter) {
    std::vector<HistoryRow> rows;
    auto dated = [&](TDateTime d) {
        return (filter.from == 0 || d >= filter.from) && (filter.to == 0 || d <= filter.to);
    };
    // One content inside the span is enough. With a filter for January, a slip redated from 01/31
    // to 02/01 passes and shows both its rows. An entry with neither content passes only when both
    // ends are open.
    auto wanted = [&](int32_t slipNo, const SlipContent* a, const SlipContent* b = nullptr) {
        if (filter.slipNo != 0 && slipNo != filter.slipNo)
            return false;
        if (filter.from == 0 && filter.to == 0)
            return true;
        return (a && dated(a->date)) || (b && dated(b->date));
    };
    auto add = [&](TDateTime at, const char* kind, const SlipContent* c, const char* side,
                   int32_t slipNo) {
        HistoryRow r;
        r.madeAt = at;
        r.madeAtText = HistoryTimeText(at);
        r.kind = sj(kind);
        r.slipNo = slipNo;
        if (c) {
            r.slipDate = HistoryDateText(c->date);
            r.late = IsLateEntry(c->date, at);
            r.content = HistoryContentText(*c);
        }
        r.side = sj(side);
        rows.push_back(std::move(r));
    };
    // Slips still standing are entered as they stand, unless the record holds what they were.
    const RecordReading reading = ReadRecord(book);
    // Points into reading.entries, so reading must stay alive and unchanged while this map is
    // used. emplace keeps the first entry per slip number: after two corrections of one slip, the
    // content before the first correction stands for its entry.
    std::map<int32_t, const SlipContent*> firstRecorded;
    for (const RecordEntry& e : reading.entries)
        if (e.before && e.before->entered != 0)
            firstRecorded.emplace(e.slipNo, &*e.before);
    std::vector<SlipContent> standing;
    if (const TSlipFolder* folder = SlipFolder(book))
        for (int i = 0, n = folder->SlipCount(); i < n; ++i)
            if (const TSlip* s = folder->GetSlip(i);
                s->Entered() != 0 && !firstRecorded.count(s->SlipNo()))
                standing.push_back(ContentOf(s));
    for (const SlipContent& c : standing)
        if (wanted(c.slipNo, &c))
            add(EnteredAsDateTime(c.entered), "入力", &c, "", c.slipNo);
    for (const auto& [no, c] : firstRecorded)
        if (wanted(no, c))
            add(EnteredAsDateTime(c->entered), "入力", c, "", no);
    for (const RecordEntry& e : reading.entries) {
        if (!wanted(e.slipNo, e.before ? &*e.before : nullptr, e.after ? &*e.after : nullptr))
            continue;
        if (e.kind == RecordKind::Renamed) {
            HistoryRow r;
            r.madeAt = e.madeAt;
            r.madeAtText = HistoryTimeText(e.madeAt);
            r.kind = sj(KindText(e.kind));
            r.content = e.oldName + sj(" → ") + e.newName;
            rows.push_back(std::move(r));
            continue;
        }
        // Both rows of a change carry the same time, and the stable sort therefore leaves 前
        // directly ahead of 後. Each is judged late by its own slip date, so the two can differ.
        if (e.before)
            add(e.madeAt, KindText(e.kind), &*e.before, "前", e.slipNo);
        if (e.after)
            add(e.madeAt, KindText(e.kind), &*e.after, "後", e.slipNo);
    }
    // The 入力 rows of one instant keep slip order; the record's rows keep theirs.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const HistoryRow& a, const HistoryRow& b) { return a.madeAt < b.madeAt; });
    return rows;
}

BooksTable HistoryTable(const std::vector<HistoryRow>& rows) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    for (const HistoryRow& r : rows)
        cells.push_back({r.madeAtText, r.kind, r.slipNo ? std::to_string(r.slipNo) : std::string(),
                         r.slipDate, r.late ? sj("遅延") : std::string(), r.side, r.content});
    // Captions, flags and the cells pushed above share one column order. Adding or moving a column
    // means changing all three.
    return FixedTable({sj("日時"), sj("種別"), sj("伝票番号"), sj("伝票日付"), sj("遅延"),
                       sj("前後"), sj("内容")},
                      {false, false, true, false, false, false, false}, std::move(cells));
}

BooksPrint HistoryPrint(const std::vector<HistoryRow>& rows, const std::string& span) {
    BooksPrint p;
    p.title = sj("伝票の訂正・削除履歴");
    p.span = span;
    p.table = HistoryTable(rows);
    p.pageStarts = {0};
    return p;
}

} // namespace zf
