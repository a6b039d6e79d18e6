/*
 * Builds the profit and loss statement, the balance sheet and the depreciation schedule of a book.
 * Subjects are placed by row on lists kept in the book under fixed names; the statements find
 * those lists, read balances for the placed subjects and add them up. Most figures come through a
 * BookFigures, which one caller can share among several statements, and overloads without one make
 * their own. Since a list may hold a subject and also its owner, placements on the profit and loss
 * lists are checked for amounts counted twice.
 */
#include "report/Statements.h"

#include "platform/Era.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace zf {

// ---------------------------------------------------------------------------------------------
// Row lists

const std::string& StatementListName(StatementList list) {
    // These names are the keys by which the lists are looked up in the book, and the enum value is
    // the index, so the order here must follow StatementList.
    static const std::array<std::string, kStatementListCount> names{
        sj("経費項目リスト0"),        sj("経費項目リスト1"),    sj("引当金繰戻額リスト"),
        sj("引当金繰入額リスト"),     sj("減価償却資産リスト"), sj("資産の部項目リスト"),
        sj("負債資本の部項目リスト"), sj("原材料費項目リスト"),
    };
    return names[size_t(list)];
}

TSubjectRefList* FindStatementList(const TAccountBook* book, StatementList list) {
    return book ? FindRefList(book, StatementListName(list)) : nullptr;
}

// Decides by the subject's class whether it may stand on the list; a null subject and the raw
// material list are always refused.
bool ListAccepts(StatementList list, const TAcntSubject* subject) {
    if (!subject)
        return false;
    switch (list) {
    case StatementList::Expense0:
    case StatementList::Expense1:
    case StatementList::Provision:
        return subject->Is<TAcntLoss>();
    case StatementList::Reversal:
        return subject->Is<TAcntProfit>();
    case StatementList::DeprecAssets:
        return subject->Is<TDeprecProperty>();
    case StatementList::Assets:
    case StatementList::DebtsCapital: {
        // The class alone does not choose the side of the balance sheet. A property subject whose
        // GetDrCr is credit is refused among the assets and accepted under debts and capital.
        bool sheetClass =
            subject->Is<TAcntProperty>() || subject->Is<TAcntDebt>() || subject->Is<TAcntCapital>();
        TDrCr side = list == StatementList::Assets ? dcDebtor : dcCreditor;
        return sheetClass && subject->GetDrCr() == side;
    }
    case StatementList::RawMaterial:
        break;
    }
    return false;
}

namespace {

// The four lists whose totals enter the profit and loss computation. A subject on two of them, or
// together with its owner, would enter the result twice.
constexpr StatementList kPLSummed[] = {StatementList::Expense0, StatementList::Expense1,
                                       StatementList::Reversal, StatementList::Provision};

bool SummedByPL(StatementList list) {
    return std::find(std::begin(kPLSummed), std::end(kPLSummed), list) != std::end(kPLSummed);
}

// Whether `above` is an owner of `below` in the ledger.
bool IsAbove(const TAcntSubject* above, const TAcntSubject* below) {
    // The walk begins at the owner, so a subject is not above itself; callers test equality
    // separately.
    for (const TComponent* c = below ? below->Owner() : nullptr; c; c = c->Owner())
        if (c == above)
            return true;
    return false;
}

struct Placed {
    const TAcntSubject* subject;
    StatementList list;
    int row;
};

// Gathers the filled entries of the four lists, whatever their column; missing lists and entries
// without a subject are passed over.
std::vector<Placed> PLPlacements(const TAccountBook* book) {
    std::vector<Placed> placed;
    for (StatementList l : kPLSummed)
        if (const TSubjectRefList* list = FindStatementList(book, l))
            for (int i = 0; i < list->EntryCount(); ++i)
                if (const TSubjectRefContainer* e = list->Entry(i))
                    if (e->Subject())
                        placed.push_back({e->Subject(), l, e->Row()});
    return placed;
}

// How `held`, on a list, counts the amount of `subject` again; empty when it does not.
std::string Overlap(const TAcntSubject* subject, const TAcntSubject* held) {
    // The three cases are the same subject, an owner already listed and a descendant already
    // listed. The text returned becomes the start of DoubleCountOf's message.
    if (held == subject)
        return subject->SubjectName();
    if (IsAbove(held, subject))
        return subject->SubjectName() + sj("の親科目") + held->SubjectName();
    if (IsAbove(subject, held))
        return subject->SubjectName() + sj("の子科目") + held->SubjectName();
    return std::string();
}

} // namespace

// Asks whether placing `subject` at this row would count an amount twice; an empty result means it
// may be placed. Lists outside the four are not examined.
std::string DoubleCountOf(const TAccountBook* book, const TAcntSubject* subject, StatementList list,
                          int row) {
    if (!book || !subject || !SummedByPL(list))
        return std::string();
    for (const Placed& p : PLPlacements(book)) {
        // Whatever other subject holds the target row will be gone after the placement, so it
        // cannot clash. The same subject already in that row is still reported.
        if (p.list == list && p.row == row && p.subject != subject)
            continue; // replaced by the placement
        std::string overlap = Overlap(subject, p.subject);
        if (!overlap.empty())
            return overlap + sj("は") + StatementListName(p.list) +
                   sj("に既にあります．同じ金額を二度数えることになるため置けません");
    }
    return std::string();
}

std::vector<std::string> DoubleCountWarnings(const TAccountBook* book) {
    std::vector<std::string> warnings;
    const std::vector<Placed> placed = PLPlacements(book);
    // Each pair is compared once, so one subject placed three times gives three warnings.
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t k = i + 1; k < placed.size(); ++k) {
            const Placed& a = placed[i];
            const Placed& b = placed[k];
            if (a.subject == b.subject || IsAbove(a.subject, b.subject) ||
                IsAbove(b.subject, a.subject))
                warnings.push_back(a.subject->SubjectName() + sj("（") + StatementListName(a.list) +
                                   sj("）と") + b.subject->SubjectName() + sj("（") +
                                   StatementListName(b.list) +
                                   sj("）の金額が損益計算書で二度数えられています"));
        }
    return warnings;
}

namespace {

// The row's subject with its opening and closing balances, as `figures` (the subject's own
// queries, or one pass over the slips) tell them.
template <class Figures>
StatementRow RowOf(const TSubjectRefList* list, int row, const Figures& figures) {
    // A missing list or an unfilled row still yields a row with its number, with no subject and an
    // empty caption, so callers get as many rows as they asked for.
    StatementRow r;
    r.row = row;
    if (!list)
        return r;
    r.subject = list->SubjectAt(0, row);
    if (r.subject) {
        r.caption = r.subject->SubjectName();
        r.opening = figures.OpeningBalance(r.subject);
        r.amount = figures.Balance(r.subject);
    }
    return r;
}

// Offers the two method names that RowOf calls, so the same template works with a subject's own
// queries and with BookFigures.
struct SubjectQueries {
    Currency OpeningBalance(const TAcntSubject* s) const { return s->OpeningBalance(); }
    Currency Balance(const TAcntSubject* s) const { return s->Balance(); }
};

} // namespace

StatementRow ListRow(const TSubjectRefList* list, int row) {
    return RowOf(list, row, SubjectQueries{});
}

StatementRow ListRow(const TSubjectRefList* list, int row, const BookFigures& figures) {
    return RowOf(list, row, figures);
}

std::vector<StatementRow> ListRows(const TSubjectRefList* list, int rowCount) {
    std::vector<StatementRow> rows;
    // A negative count must not reach the conversion to size_t, where it would ask for a huge
    // reserve; the loop then simply does not run.
    rows.reserve(size_t(rowCount > 0 ? rowCount : 0));
    for (int row = 0; row < rowCount; ++row)
        rows.push_back(ListRow(list, row));
    return rows;
}

std::vector<StatementRow> ListRows(const TSubjectRefList* list, int rowCount,
                                   const BookFigures& figures) {
    std::vector<StatementRow> rows;
    // Guarded against a negative count as in the overload above.
    rows.reserve(size_t(rowCount > 0 ? rowCount : 0));
    for (int row = 0; row < rowCount; ++row)
        rows.push_back(ListRow(list, row, figures));
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Profit and loss

namespace {

// Translates a line number into its slot in the parallel arrays of captions and amounts, or -1
// when the statement has no such line.
int PLIndex(int line) {
    for (size_t i = 0; i < kPLLines.size(); ++i)
        if (kPLLines[i] == line)
            return int(i);
    return -1;
}

Currency BalanceTotalOf(const TAccountBook* book, StatementList list, const BookFigures& f) {
    return f.BalanceTotal(FindStatementList(book, list));
}

Currency OpeningTotalOf(const TAccountBook* book, StatementList list, const BookFigures& f) {
    return f.OpeningTotal(FindStatementList(book, list));
}

} // namespace

const std::string& PLLineCaption(int line) {
    // Kept in the order of kPLLines; adding a line means extending both tables and the amounts
    // array together.
    static const std::array<std::string, 14> captions{
        sj("売上(収入)金額"),
        sj("期首商品(製品)棚卸高"),
        sj("仕入金額(製品製造原価)"),
        sj("小計"),
        sj("期末商品(製品)棚卸高"),
        sj("差引原価"),
        sj("差引金額"),
        sj("計"),
        sj("差引金額"),
        sj("計"),
        sj("計"),
        sj("青色申告特別控除前の所得金額"),
        sj("青色申告特別控除額"),
        sj("所得金額"),
    };
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string none;
    int i = PLIndex(line);
    return i < 0 ? none : captions[size_t(i)];
}

const std::array<PLGridInfo, 4>& PLGrids() {
    static const std::array<PLGridInfo, 4> grids{{
        {StatementList::Expense0, 9, 8},
        {StatementList::Expense1, 15, 17},
        {StatementList::Reversal, 3, 34},
        {StatementList::Provision, 4, 38},
    }};
    return grids;
}

std::vector<std::string> PLStatement::ComputeStatement(const TAccountBook* book) {
    return ComputeStatement(book, BookFigures(book));
}

std::vector<std::string> PLStatement::ComputeStatement(const TAccountBook* book,
                                                       const BookFigures& f) {
    const TAcntLedger* ledger = book ? Ledger(book) : nullptr;
    static const char* const kNamed[] = {"売上原価", "商品（製品）", "引当金準備金繰戻",
                                         "引当金準備金繰入"};
    TAcntSubject* named[4] = {};
    std::vector<std::string> messages;
    // All four names are looked up before giving up, so the user learns of every missing subject
    // at once. The return that follows leaves the amounts of the last complete run in place.
    for (int i = 0; i < 4; ++i) {
        named[i] = ledger ? FindSubject(ledger, sj(kNamed[i])) : nullptr;
        if (!named[i])
            messages.push_back(sj(kNamed[i]) + sj(" 科目が見つかりません"));
    }
    if (!messages.empty())
        return messages;
    TAcntSubject* costOfSales = named[0];
    TAcntSubject* goods = named[1];
    TAcntSubject* reversals = named[2];

    const TAcntSubject* revenue = RevenueRoot(ledger);
    std::array<Currency, 14> a{};
    auto set = [&](int line, Currency v) { a[size_t(PLIndex(line))] = v; };
    auto get = [&](int line) { return a[size_t(PLIndex(line))]; };

    set(1, f.Balance(revenue) - f.Balance(reversals));
    set(2, f.OpeningBalance(goods));
    set(3, f.Balance(costOfSales) + f.Balance(goods) - f.OpeningBalance(goods));
    set(4, get(2) + get(3));
    set(5, f.Balance(goods));
    set(6, get(4) - get(5));
    set(7, get(1) - get(6));
    set(32, BalanceTotalOf(book, StatementList::Expense0, f) +
                BalanceTotalOf(book, StatementList::Expense1, f));
    set(33, get(7) - get(32));
    set(37, BalanceTotalOf(book, StatementList::Reversal, f));
    set(42, BalanceTotalOf(book, StatementList::Provision, f));
    set(43, get(33) + get(37) - get(42));
    const YearDeduction deduction = DeductionOf(book);
    set(44, DeductionLine(get(43), deduction));
    set(45, get(43) - get(44));
    amounts_ = a; // only a complete run replaces the store
    deduction_ = deduction;
    // Double counting does not stop the computation: the amounts stand and the warnings are kept
    // beside them.
    warnings_ = DoubleCountWarnings(book);
    return messages;
}

// An unknown line gives a zero amount, which a caller cannot tell from a line that is really zero.
Currency PLStatement::Amount(int line) const {
    int i = PLIndex(line);
    return i < 0 ? Currency() : amounts_[size_t(i)];
}

std::vector<PLLine> PLStatement::Lines() const {
    std::vector<PLLine> lines;
    lines.reserve(kPLLines.size());
    for (size_t i = 0; i < kPLLines.size(); ++i)
        lines.push_back({kPLLines[i], PLLineCaption(kPLLines[i]), amounts_[i]});
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Balance sheet

Currency BSTotals::BoxAmount(int tag) const {
    // In the tags, a first digit of 1 is the left side and 3 the right, and a second digit of 1 is
    // opening and 2 closing; 22 is the income box.
    switch (tag) {
    case 11:
        return leftOpening;
    case 12:
        return leftClosing;
    case 22:
        return income;
    case 31:
        return rightOpening;
    case 32:
        return rightClosing;
    default:
        return Currency();
    }
}

bool BSTotals::BoxDiffers(int tag) const {
    // Both boxes of a pair are marked together, since a difference does not tell which side is
    // wrong. The income box is never marked.
    switch (tag) {
    case 11:
    case 31:
        return OpeningDiffers();
    case 12:
    case 32:
        return ClosingDiffers();
    default:
        return false;
    }
}

BSTotals ComputeBSTotals(const TAccountBook* book) {
    return ComputeBSTotals(book, BookFigures(book));
}

BSTotals ComputeBSTotals(const TAccountBook* book, const BookFigures& f) {
    BSTotals t;
    // Income is added to the right side's closing total only. Assets of 1,300 against debts and
    // capital of 1,000 balance when income is 300. Without an income subject it counts as zero.
    const TAcntIncome* income = book ? IncomeSubject(book) : nullptr;
    t.income = income ? f.Balance(income) : Currency();
    t.leftOpening = OpeningTotalOf(book, StatementList::Assets, f);
    t.leftClosing = BalanceTotalOf(book, StatementList::Assets, f);
    t.rightOpening = OpeningTotalOf(book, StatementList::DebtsCapital, f);
    t.rightClosing = BalanceTotalOf(book, StatementList::DebtsCapital, f) + t.income;
    return t;
}

const std::string& BSTotalsLabel(bool differs) {
    return differs ? sj("貸借合計が違います") : sj("合 計");
}

BalanceSheet BuildBalanceSheet(const TAccountBook* book) {
    return BuildBalanceSheet(book, BookFigures(book));
}

// Rows and totals read the same figures, so the two cannot come from different states of the book.
// The row counts are fixed by the form, and unfilled rows are included.
BalanceSheet BuildBalanceSheet(const TAccountBook* book, const BookFigures& f) {
    BalanceSheet sheet;
    sheet.left = ListRows(FindStatementList(book, StatementList::Assets), kBSLeftRows, f);
    sheet.right = ListRows(FindStatementList(book, StatementList::DebtsCapital), kBSRightRows, f);
    sheet.totals = ComputeBSTotals(book, f);
    return sheet;
}

// ---------------------------------------------------------------------------------------------
// Depreciation schedule

const std::string& DeprecColumnCaption(int col) {
    static const std::array<std::string, kDeprecColumns> captions{
        sj("減価償却資産の名称等(繰延資産を含む)"),
        sj("面積又は数量"),
        sj("　取得　年月"),
        sj("取得価額"),
        sj("償却の基礎になる金額"),
        sj("償却 方法"),
        sj("耐用年数"),
        sj("償却率"),
        sj("本年中の償却期間"),
        sj("本年分の普通償却費"),
        sj("割増（特別）償却費"),
        sj("本年分の償却費合計"),
        sj("事業専用割合"),
        sj("本年分の必要経費算入額"),
        sj("未償却残高  （期末残高）"),
        sj("摘要"),
    };
    static const std::string none;
    return col >= 0 && col < kDeprecColumns ? captions[size_t(col)] : none;
}

CellAlign DeprecColumnAlign(int col) {
    return col == 0 || col == 6 ? CellAlign::Centre : CellAlign::Right;
}

// Shows at most one decimal, rounding halves away from zero. It works on decimal digits, not on
// the double, and gives an empty text for zero or a value that is not finite.
std::string FormatVolume(double volume) {
    if (!std::isfinite(volume))
        return std::string();
    // Rounded as a decimal of 15 significant digits, so 1.15 shows 1.2 as it reads.
    char buf[64];
    // The format writes one digit, a point and fourteen more. For 1.15 the digits are 115 and
    // zeros with exponent 0, so two are kept, "11", and the 5 after them raises it to "12", shown
    // as 1.2.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(volume));
    std::string digits;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    // digits d0 d1 ... with the point after d0 x 10^exponent; keep one decimal.
    int keep = exponent + 2; // digits before the point plus one decimal
    std::string kept;
    // No digit of the value reaches the first decimal. For 0.05 keep is 0 and the leading 5 rounds
    // up to one tenth; 0.04 and anything with keep below 0 become zero.
    if (keep <= 0) {
        kept = "0";
        if (keep == 0 && digits[0] >= '5')
            kept = "1";
        keep = 1;
    } else {
        // A value this large has no digit left to round by, so zeros fill the missing places: 1e20
        // needs 22 digits and has 15.
        if (size_t(keep) >= digits.size()) {
            kept = digits + std::string(size_t(keep) - digits.size(), '0');
        } else {
            kept = digits.substr(0, size_t(keep));
            if (digits[size_t(keep)] >= '5') {
                int i = keep - 1;
                // The carry runs left through nines. For 9.96 the kept "99" turns into "00" and a
                // 1 goes in front, giving "100", which is shown as 10.
                while (i >= 0 && kept[size_t(i)] == '9')
                    kept[size_t(i--)] = '0';
                if (i < 0)
                    kept.insert(0, "1");
                else
                    ++kept[size_t(i)];
            }
        }
    }
    // kept holds the value x 10 as an integer.
    size_t lead = kept.find_first_not_of('0');
    if (lead == std::string::npos)
        return std::string(); // "#.#" shows no digit for zero
    kept = kept.substr(lead);
    // The last digit is the tenths. With a single digit the whole part stays empty, so 0.5 is
    // shown as ".5", and 3.0 as "3" without a point.
    std::string whole = kept.size() > 1 ? kept.substr(0, kept.size() - 1) : std::string();
    char tenth = kept.back();
    std::string text = whole;
    if (tenth != '0')
        text += std::string(".") + tenth;
    // The sign was dropped before rounding. Values that round to zero have already returned, so a
    // lone minus cannot appear.
    return volume < 0 ? "-" + text : text;
}

std::string FormatRate(Currency rate) {
    // Dividing the units by 10 gives thousandths: 2,504 units become 250 and print as "0.250".
    int64_t milli = DivRoundHalfEven(rate.units, 10);
    bool neg = milli < 0;
    // The sign is printed apart because -5 thousandths has a whole part of 0 and would lose it;
    // the result is "-0.005". Negating as unsigned avoids signed overflow.
    uint64_t a = neg ? uint64_t(0) - uint64_t(milli) : uint64_t(milli);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%llu.%03llu", neg ? "-" : "",
                  static_cast<unsigned long long>(a / 1000),
                  static_cast<unsigned long long>(a % 1000));
    return buf;
}

std::string AcquisitionText(TDateTime date) {
    // The era's initial and the era year, a point, the month: "R8.9", "H19.4", "S60.2".
    static const std::array<std::pair<std::string, const char*>, 5> initials{{
        {sj("明治"), "M"},
        {sj("大正"), "T"},
        {sj("昭和"), "S"},
        {sj("平成"), "H"},
        {sj("令和"), "R"},
    }};
    const EraYear era = EraOf(date);
    // An era not in the table leaves the initial empty, and the text then starts with the year.
    std::string initial;
    for (const auto& [name, letter] : initials)
        if (name == era.name)
            initial = letter;
    return initial + std::to_string(era.year) + "." + FormatDate("m", date);
}

std::string FormatTerm(int32_t months) {
    return std::to_string(months) + "/12";
}

namespace {

// Fills one cell; a figure that fails leaves the cell empty and keeps the first message.
template <class F> void Cell(DeprecRow& r, int col, F&& text) {
    try {
        // When text() throws, the assignment does not happen and the cell keeps what it held
        // before, which the calls for columns 3 and 15 rely on.
        r.text[size_t(col)] = text();
    } catch (const EDeprecRefused& e) {
        // A refusal marks the whole row, not just this cell; BuildDeprecRow and the totals act on
        // the flag. An earlier message is kept even then.
        r.refused = true;
        if (r.error.empty())
            r.error = e.Message();
    } catch (const Exception& e) {
        if (r.error.empty())
            r.error = e.Message();
    }
}

template <class F> void AmountCell(DeprecRow& r, int col, F&& figure) {
    Cell(r, col, [&] {
        Currency v = figure();
        // Set only once the figure has been obtained, so an amount without a value tells
        // DeprecTotalsTexts that the figure failed.
        r.amount[size_t(col)] = v;
        return FormatAmount(v);
    });
}

// The figures read the book's balances through `inputs` while it lives.
class FixedInputs {
public:
    // The depreciation object keeps the pointer until the destructor resets it, also when an
    // exception leaves the scope. Copying is barred because the first copy destroyed would reset
    // it too early.
    FixedInputs(const TDepreciation& d, const TDepreciation::BookInputs* inputs) : d_(d) {
        d_.FixBookInputs(inputs);
    }
    ~FixedInputs() { d_.FixBookInputs(nullptr); }
    FixedInputs(const FixedInputs&) = delete;
    FixedInputs& operator=(const FixedInputs&) = delete;

private:
    const TDepreciation& d_;
};

DeprecRow BuildDeprecRow(const TAcntSubject* subject, int row, const BookFigures* figures,
                         const std::vector<const TDeprecProperty*>* smallWithin = nullptr) {
    DeprecRow r;
    r.row = row;
    r.subject = subject;
    if (!subject)
        return r;
    r.text[0] = subject->SubjectName();
    // A subject that is not a depreciable asset shows its name only. Its `asset` stays null, which
    // keeps it out of the totals.
    const auto* asset = As<TDeprecProperty>(subject);
    if (!asset || !asset->Deprec())
        return r;
    r.asset = asset;
    const TDepreciation& d = *asset->Deprec();
    TDepreciation::BookInputs inputs;
    if (figures) {
        inputs.preDeprecValue = figures->PreDeprecValue(asset);
        inputs.openingBalance = figures->OpeningBalance(asset);
        const TAccountBook* book = figures->Book();
        inputs.bookYear = book ? book->Year() : 0;
        if (smallWithin)
            inputs.smallWithinLimit =
                std::find(smallWithin->begin(), smallWithin->end(), asset) != smallWithin->end();
    }
    // Must be declared after `inputs`: locals are destroyed in reverse order, so the pointer is
    // withdrawn before the data it points to is gone. Without figures null is passed and no inputs
    // are fixed.
    FixedInputs fixed(d, figures ? &inputs : nullptr);
    r.text[1] = FormatVolume(d.Volume());
    Cell(r, 2, [&] { return AcquisitionText(d.AcquisitionDate()); });
    AmountCell(r, 3, [&] { return d.AcValue(); });
    // Run through Cell only for its error handling. It returns the text already in column 3, so
    // the acquisition value stays while the guarantee goes to its own fields.
    Cell(r, 3, [&] {
        r.guarantee = d.GuaranteeValue();
        if (r.guarantee)
            r.guaranteeText = "(" + FormatYenGrouped(*r.guarantee) + ")";
        return r.text[3];
    });
    AmountCell(r, 4, [&] { return d.BaseValue(); });
    r.text[5] =
        size_t(d.Mode()) < DeprecModeLabels().size() ? DeprecModeLabels()[d.Mode()] : std::string();
    r.text[6] = std::to_string(d.Durable());
    Cell(r, 7, [&] { return FormatRate(d.DeprecRate()); });
    r.text[8] = FormatTerm(d.DeprecTerm());
    AmountCell(r, 9, [&] { return d.TakenOrdinaryValue(); });
    AmountCell(r, 10, [&] { return d.TakenSpecialValue(); });
    AmountCell(r, 11, [&] { return d.TotalDeprecValue(); });
    r.text[12] = std::to_string(d.OccRatio());
    AmountCell(r, 13, [&] { return d.ExpenseDeprecValue(); });
    AmountCell(r, 14, [&] { return d.EndValue(); });
    r.text[15] = d.Summary();
    // The plain summary is already in the cell, so it remains if Notice() throws; otherwise the
    // notice is appended after a full-width space.
    Cell(r, 15, [&] {
        r.notice = d.Notice();
        if (r.notice.empty())
            return d.Summary();
        return d.Summary().empty() ? r.notice : d.Summary() + sj("　") + r.notice;
    });
    // Only the texts are cleared. The amounts already stored remain, so anything that sums them
    // must test `refused`.
    if (r.refused) {
        // The reason stands where the summary would, no figure in place of one refused.
        for (int col : {7, 9, 11, 13, 14})
            r.text[size_t(col)].clear();
        r.text[15] = r.error;
    }
    return r;
}

} // namespace

DeprecRow DeprecRowOf(const TAcntSubject* subject, int row) {
    return BuildDeprecRow(subject, row, nullptr);
}

DeprecRow DeprecRowOf(const TAcntSubject* subject, int row, const BookFigures& figures) {
    return BuildDeprecRow(subject, row, &figures);
}

DeprecRow DeprecScheduleRow(const TSubjectRefList* list, int row) {
    return DeprecRowOf(list ? list->SubjectAt(0, row) : nullptr, row);
}

std::array<std::string, kDeprecColumns> DeprecTotalsTexts(const std::vector<DeprecRow>& rows) {
    std::array<std::string, kDeprecColumns> t{};
    t[0] = sj("計");
    for (int col = 1; col <= 8; ++col)
        t[size_t(col)] = "---";
    t[12] = "---";
    for (int col : {9, 10, 11, 13, 14}) {
        Currency sum;
        bool complete = true;
        for (const DeprecRow& r : rows) {
            if (!r.asset || r.refused)
                continue;
            // One failed figure blanks the column's total, so a partial sum never passes for a
            // complete one: 100, a failure and 200 give an empty text, not 300. Refused rows are
            // left out without this effect.
            if (const auto& v = r.amount[size_t(col)])
                sum += *v;
            else
                complete = false;
        }
        t[size_t(col)] = complete ? FormatAmount(sum) : std::string();
    }
    return t;
}

DeprecSchedule BuildDeprecSchedule(const TAccountBook* book) {
    return BuildDeprecSchedule(book, BookFigures(book));
}

// Gives the first row of each page to print. The first page is always there, later ones only if
// they hold a subject. If kDeprecRows were 10, subjects at rows 12, 15 and 31 would give blocks 1,
// 1 and 3, so the starts are 0, 10 and 30.
std::vector<int> DeprecPageStarts(const TSubjectRefList* list) {
    std::vector<int> starts = {0};
    if (!list)
        return starts;
    std::vector<int> blocks;
    for (int i = 0; i < list->EntryCount(); ++i)
        if (const TSubjectRefContainer* e = list->Entry(i);
            e && e->Col() == 0 && e->Row() >= kDeprecRows && e->Subject())
            blocks.push_back(e->Row() / kDeprecRows);
    // `unique` removes only neighbouring repeats, and entries may come in any row order, so the
    // sort has to come first.
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    for (int b : blocks)
        starts.push_back(b * kDeprecRows);
    return starts;
}

DeprecSchedule BuildDeprecSchedule(const TAccountBook* book, const BookFigures& figures) {
    DeprecSchedule s;
    const TSubjectRefList* list = FindStatementList(book, StatementList::DeprecAssets);
    s.pageStarts = DeprecPageStarts(list);
    // Worked out once for the whole book and handed to each row, which only looks its asset up in
    // it.
    const std::vector<const TDeprecProperty*> smallWithin = SmallAssetsWithinLimit(book);
    // Each row's subject as SubjectAt finds it (the first entry of that row), in one pass.
    std::unordered_map<int, TAcntSubject*> at;
    if (list)
        for (int i = 0; i < list->EntryCount(); ++i)
            if (const TSubjectRefContainer* e = list->Entry(i); e && e->Col() == 0)
                at.emplace(e->Row(), e->Subject());
    s.rows.reserve(size_t(kDeprecRows) * s.pageStarts.size());
    for (int start : s.pageStarts) {
        for (int row = start; row < start + kDeprecRows; ++row) {
            auto it = at.find(row);
            s.rows.push_back(
                BuildDeprecRow(it != at.end() ? it->second : nullptr, row, &figures, &smallWithin));
        }
        // Totals cover all rows added so far, so each page's line includes the pages before it and
        // the last one is the grand total.
        s.runningTotals.push_back(DeprecTotalsTexts(s.rows));
    }
    // `back()` is valid because DeprecPageStarts returns at least the first page.
    s.totals = s.runningTotals.back();
    return s;
}

} // namespace zf
