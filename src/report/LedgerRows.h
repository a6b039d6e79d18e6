#pragma once
// The general ledger of one subject as data: the rows, totals, month label and status texts the
// explorer shows, for the whole year or one month. Texts are Shift-JIS.

#include "model/AcntCls.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zf {

// Picture indexes of the explorer's picture list.
enum LedgerPicture : int { lpSubject = 1, lpEntry = 2, lpTotal = 3 };

struct LedgerRow {
    std::string caption;             // column 0
    std::array<std::string, 5> text; // columns 1 to 5
    int imageIndex = 0;
    // The shown subject (opening row of the year or January), a child subject, an entry, or null.
    TAcntSubject* object = nullptr;
};

struct LedgerView {
    std::vector<LedgerRow> rows; // display order
    Currency start;              // the opening row's balance
    Currency running;            // the closing balance
    Currency debitSum;
    Currency creditSum;
    std::array<std::string, 5> status; // the five status bar panels
    std::string monthLabel;            // monthly mode only, else empty
};

// Rank of a row by its caption; rows are shown by ascending rank.
int LedgerRowRank(std::string_view caption);

// The ledger of `shown` in CurrentBook's year; `month` (1 to 12) is used in monthly mode only.
// An empty view (no rows, no texts) for no subject.
LedgerView BuildLedgerView(const TAcntSubject* shown, bool monthly, int month);

// Month navigation within the book year.
inline int PrevMonth(int m) {
    return m < 2 ? 12 : m - 1;
}
inline int NextMonth(int m) {
    return m > 11 ? 1 : m + 1;
}
// The month shown after switching modes.
inline int ClampShowMonth(int m) {
    return m > 12 ? 12 : (m <= 0 ? 1 : m);
}

// Enabled state of the subject tree's popup commands for the shown subject.
struct TreeCommandStates {
    bool sendToL = false;
    bool sendToR = false;
    bool makeChild = false;
    bool delete1 = false;
    bool goTo1 = false;
    bool rename1 = false;
    bool makeCarry = false;
    bool setSbjCode = false;
    bool mkInvnt = false;
};
TreeCommandStates TreeCommandsFor(const TAcntSubject* shown);

} // namespace zf
