#pragma once
// 伝票の訂正・削除履歴 as rows: every slip's entry and every entry of the book's record, in the
// order they were made, each content as one text. What the window, the print and the CLI show.

#include "model/CorrectionRecord.h"

#include <string>
#include <vector>

namespace zf {

struct BooksTable; // report/Books.h
struct BooksPrint;

struct HistoryRow {
    TDateTime madeAt = 0;
    std::string madeAtText; // "2027/03/04 10:15:00"
    std::string kind;       // 入力, 訂正, 削除, 日付変更, 科目名変更
    int32_t slipNo = 0;     // 0 for a subject's rename
    std::string slipDate;   // "2027/01/05" of the content shown
    bool late = false;      // made more than kLateEntryMonths after the slip's date
    std::string side;       // 前 (before) or 後 (after); empty for 入力 and a rename
    std::string content;    // date, summary, partner and lines
};

struct HistoryFilter {
    int32_t slipNo = 0; // 0: every slip
    TDateTime from = 0; // the slip's date (before or after a change), inclusive; 0: open
    TDateTime to = 0;
};

// Texts are Shift-JIS. Slips entered before the record began have no 入力 row.
std::vector<HistoryRow> HistoryRows(const TAccountBook* book, const HistoryFilter& filter = {});

// The rows as the books' table (日時, 種別, 伝票番号, 伝票日付, 遅延, 前後, 内容) and as printed
// by the books' painter; `span` says what the filter kept.
BooksTable HistoryTable(const std::vector<HistoryRow>& rows);
BooksPrint HistoryPrint(const std::vector<HistoryRow>& rows, const std::string& span);

// "yyyy/mm/dd" and "yyyy/mm/dd hh:mm:ss".
std::string HistoryDateText(TDateTime d);
std::string HistoryTimeText(TDateTime at);
// One slip's content: "2027/01/05 摘要 [取引先] 借方 現金 1,000 / 貸方 売上 1,000".
std::string HistoryContentText(const SlipContent& c);

} // namespace zf
