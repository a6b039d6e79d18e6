/*
 * Builds geometry and content apart, joined only by text names. The Make and Add functions place
 * borders, captions and named text places in a Layout; the Fill and Content functions store
 * strings in a Content under the same names, such as "Wages.0.3", and the sheet painter looks them
 * up when it draws. A name changed on one side must therefore change on the other, and row counts
 * must agree too. Page 2's layout is built once and shared, while its content is made anew from a
 * Settlement on each call. Warnings go to the red ".check" places, and only when the caller asks
 * for checks.
 */
#include "sheet/FormSheet.h"

#include "platform/Sjis.h"
#include "sheet/SheetText.h"

#include <numeric>

namespace zf::sheet {

namespace {

// Appends a wrapped cell and returns a reference into l.items. The next Box or Title call may
// reallocate that vector, so finish changing the returned item before adding another.
Item& Box(Layout& l, QRect r, const QString& text, int px = 13, bool border = true) {
    Item it;
    it.rect = r;
    it.text = text;
    it.fontPx = px;
    it.border = border;
    it.wrap = true;
    l.items.push_back(it);
    return l.items.back();
}

// White on green without a border, and with wrap off so that the painter fits the title on one
// line.
void Title(Layout& l, QRect r, const char* text) {
    Item& t = Box(l, r, U(text), 13, false);
    t.background = kGreen;
    t.color = Qt::white;
    t.wrap = false;
    t.align = Qt::AlignLeft | Qt::AlignVCenter;
}

// A changing text inside a cell of the given rectangle.
void Value(Layout& l, const QString& name, QRect cell, bool right, bool amount) {
    TextPlace t;
    t.name = name;
    // The inset keeps the text clear of the cell's border, which belongs to a separate item.
    t.rect = cell.adjusted(2, 1, -2, -1);
    t.fontPx = 13;
    t.align = (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    t.amount = amount;
    l.texts.push_back(t);
}

// The one place that spells a cell's name: CellName("Rent", 1, 3) gives "Rent.1.3". Layout and
// content both call it, with row and column counted from 0.
QString CellName(const char* table, int row, int col) {
    return QString("%1.%2.%3").arg(table).arg(row).arg(col);
}

// A table of typed rows: its title, the header of its columns, `rows` rows of cells named
// "<name>.<row>.<col>"; answers the y below it.
int TypedTable(Layout& l, const char* name, FormTableKind kind, QPoint at,
               const std::vector<int>& widths, int rows, int headerHeight, int rowHeight) {
    // `widths` is indexed by the table's columns without a check, so it needs at least as many
    // entries as FormTableColumns returns for the kind.
    const auto& columns = FormTableColumns(kind);
    const int width = std::accumulate(widths.begin(), widths.end(), 0);
    Title(l, QRect(at.x(), at.y(), std::min(width, 300), 20),
          SjisToUtf8(FormTableCaption(kind)).c_str());
    int x = at.x();
    for (size_t c = 0; c < columns.size(); ++c) {
        Box(l, QRect(x, at.y() + 20, widths[c], headerHeight), FromSj(columns[c].caption));
        for (int r = 0; r < rows; ++r) {
            // The title takes 20 units and the header follows it. For the wages table at y 30 with
            // a 32-unit header, row 0 starts at 30 + 20 + 32 = 82, level with the first month of
            // the sales table.
            const QRect cell(x, at.y() + 20 + headerHeight + r * rowHeight, widths[c], rowHeight);
            Box(l, cell, QString());
            const FormColumn col = columns[c].column;
            Value(l, CellName(name, r, int(c)), cell,
                  IsAmountColumn(col) || col == FormColumn::Age || col == FormColumn::Months,
                  IsAmountColumn(col));
        }
        x += widths[c];
    }
    // The wages table with five rows of 22 ends at 82 + 110 = 192, where MakePage2 puts its totals
    // row.
    return at.y() + 20 + headerHeight + rows * rowHeight;
}

// The texts of a typed table's rows; rows beyond `shown` - 1 are summed into the last one.
void FillTyped(Content& c, const char* name, FormTableKind kind,
               const std::vector<FormRowValues>& rows, int shown) {
    const auto& columns = FormTableColumns(kind);
    // With 5 rows and 3 shown, rows 0 and 1 are written as they are and rows 2 to 4 are summed
    // into the third line as "ほか 3 件". Exactly 3 rows need no folding.
    const bool folded = int(rows.size()) > shown;
    const int direct = folded ? shown - 1 : int(rows.size());
    for (int r = 0; r < direct; ++r)
        for (size_t col = 0; col < columns.size(); ++col)
            c.texts[CellName(name, r, int(col))] =
                FromSj(FormCellText(columns[col].column, rows[size_t(r)]));
    if (!folded)
        return;
    FormRowValues rest;
    for (size_t r = size_t(direct); r < rows.size(); ++r) {
        rest.months += rows[r].months;
        rest.debt += rows[r].debt;
        rest.amount += rows[r].amount;
        rest.bonus += rows[r].bonus;
        rest.expense += rows[r].expense;
        rest.withholding += rows[r].withholding;
    }
    // Put together in Shift-JIS because the result passes through FromSj like the texts of the
    // book's own rows.
    rest.payee = sj("ほか ") + std::to_string(rows.size() - size_t(direct)) + sj(" 件");
    // Only the payee and amount columns get a text. The others have no entry in the content, so
    // their places in the folded row keep their default text.
    for (size_t col = 0; col < columns.size(); ++col)
        if (columns[col].column == FormColumn::Payee || IsAmountColumn(columns[col].column))
            c.texts[CellName(name, shown - 1, int(col))] =
                FromSj(FormCellText(columns[col].column, rest));
}

// These names must equal the ones AddDetailTables gives its tables and the prefixes
// IsDetailTableText tests. The two wage kinds are filled by Page2Content under literal names
// instead.
const char* DetailName(FormTableKind kind) {
    switch (kind) {
    case FormTableKind::Interest:
        return "Interest";
    case FormTableKind::Rent:
        return "Rent";
    case FormTableKind::Fees:
        return "Fees";
    case FormTableKind::Wages:
        return "Wages";
    case FormTableKind::FamilyWages:
        return "FamilyWages";
    }
    return "";
}

// Grouped yen with △ for a negative amount, so -1234 reads "△1,234".
QString Amount(Currency c) {
    return FormAmountText(FromSj(FormatYenGrouped(c)));
}

// A line of a computation: number, caption and amount box named `name`.
void CalcLine(Layout& l, QPoint at, int captionWidth, const char* caption, const QString& name,
              int height = 22) {
    Item& cap = Box(l, QRect(at.x(), at.y(), captionWidth, height), U(caption));
    // Set before the next Box call, which may move the items and leave `cap` dangling.
    cap.align = Qt::AlignLeft | Qt::AlignVCenter;
    const QRect box(at.x() + captionWidth, at.y(), 120, height);
    Box(l, box, QString());
    Value(l, name, box, true, true);
}

// The position in this list is the number in "BadDebt.0" to "BadDebt.4", so the order must match
// the badDebt array in Page2Content.
const char* const kBadDebtLines[] = {
    "① 個別評価による本年分繰入額",
    "② 年末における一括評価による貸倒引当金の繰入れの対象となる貸金の合計額",
    "③ 本年分繰入限度額 (②×5.5%)",
    "④ 本年分繰入額",
    "⑤ 本年分の貸倒引当金繰入額 (①+④)",
};
// ⑥ to ⑪ of the form, with the captions of the two blocks of which the filer's choice fills one.
const char* const kDeductionLines[] = {
    "⑥ 本年分の不動産所得の金額（青色申告特別控除額を差し引く前の金額）",
    "⑦ 青色申告特別控除前の所得金額（損益計算書の㊸欄の金額）",
    "65万円又は55万円の青色申告特別控除を受ける場合",
    "⑧ 65万円又は55万円と⑥のいずれか少ない方の金額",
    "⑨ 青色申告特別控除額（「65万円又は55万円－⑧」と⑦のいずれか少ない方の金額）",
    "上記以外の場合",
    "⑩ 10万円と⑥のいずれか少ない方の金額",
    "⑪ 青色申告特別控除額（「10万円－⑩」と⑦のいずれか少ない方の金額）",
};

// Places page 2 in fixed sheet units: the monthly table and the deduction on the left, wages,
// family wages and bad debts on the right. The right column's positions are literals, so raising a
// row count can push one block into the next.
Layout MakePage2() {
    Layout l;
    l.size = QSize(1133, 700);
    Item bar;
    bar.rect = QRect(0, 0, 1133, 21);
    bar.background = kGreen;
    bar.text = U("月別売上(収入)等");
    bar.color = Qt::white;
    bar.fontPx = 17;
    l.items.push_back(bar);

    // 月別売上(収入)金額及び仕入金額.
    Title(l, QRect(4, 30, 320, 20), "月別売上(収入)金額及び仕入金額");
    Box(l, QRect(4, 50, 70, 32), U("月"));
    Box(l, QRect(74, 50, 125, 32), U("売上(収入)金額"));
    Box(l, QRect(199, 50, 125, 32), U("仕入金額"));
    // Rows 0 to 11 are the months; 12 to 15 are the special lines. The index also names the texts,
    // so row 14, the total, lies at y 390 and holds "Month.14.0" and "Month.14.1".
    for (int r = 0; r < kMonthRows; ++r) {
        const int y = 82 + 22 * r;
        QString label = r < 12 ? QString("%1月").arg(r + 1)
                               : U(r == 12   ? "家事消費等"
                                   : r == 13 ? "雑収入"
                                   : r == 14 ? "計"
                                             : "うち軽減税率対象");
        Box(l, QRect(4, y, 70, 22), label);
        const QRect sales(74, y, 125, 22), purchases(199, y, 125, 22);
        Box(l, sales, QString());
        Value(l, QString("Month.%1.0").arg(r), sales, true, true);
        Item& p = Box(l, purchases, QString());
        // No text place is made for these two cells, and Page2Content writes no purchases for them
        // either.
        if (r == 12 || r == 13)
            p.background = kFace; // the form takes no purchases on these rows
        else
            Value(l, QString("Month.%1.1").arg(r), purchases, true, true);
    }

    // 給料賃金の内訳: typed rows, その他, 計.
    const std::vector<int> wageWidths = {180, 40, 50, 100, 90, 100, 100};
    // One row more than kWageRows. Page2Content passes the same kWageRows + 1 to FillTyped; if the
    // two differed, the folded line would land in the wrong row or in none.
    int y =
        TypedTable(l, "Wages", FormTableKind::Wages, {340, 30}, wageWidths, kWageRows + 1, 32, 22);
    Box(l, QRect(340, y, 180, 22), U("計"));
    // The caption spans the payee column, 340 to 520, so the sums start at column 1 and keep the
    // column index in their names ("Wages.total.1" onward).
    int x = 520;
    for (size_t c = 1; c < wageWidths.size(); ++c) {
        const QRect cell(x, y, wageWidths[c], 22);
        Box(l, cell, QString());
        Value(l, QString("Wages.total.%1").arg(c), cell, true, c >= 3);
        x += wageWidths[c];
    }
    Value(l, "Wages.check", QRect(340, y + 22, 660, 18), false, false);
    // back() is the warning place just added, so this must directly follow its Value call.
    l.texts.back().color = kRed;

    // 専従者給与の内訳.
    const std::vector<int> familyWidths = {160, 40, 40, 50, 90, 90, 90, 100};
    y = TypedTable(l, "FamilyWages", FormTableKind::FamilyWages, {340, 240}, familyWidths,
                   kFamilyWageRows, 32, 22);
    // The caption covers the first two columns, 160 + 40 units, hence x 540 and the start at
    // column 2, which is also the firstCol Page2Content uses for this table.
    Box(l, QRect(340, y, 200, 22), U("計"));
    x = 540;
    for (size_t c = 2; c < familyWidths.size(); ++c) {
        const QRect cell(x, y, familyWidths[c], 22);
        Box(l, cell, QString());
        Value(l, QString("FamilyWages.total.%1").arg(c), cell, true, c >= 4);
        x += familyWidths[c];
    }
    Value(l, "FamilyWages.check", QRect(340, y + 22, 660, 18), false, false);
    l.texts.back().color = kRed;

    // 貸倒引当金繰入額の計算.
    Title(l, QRect(340, 440, 300, 20), "貸倒引当金繰入額の計算");
    for (int i = 0; i < 5; ++i)
        CalcLine(l, {340, 460 + 22 * i}, 540, kBadDebtLines[i], QString("BadDebt.%1").arg(i));
    Value(l, "BadDebt.check", QRect(340, 570, 660, 18), false, false);
    l.texts.back().color = kRed;

    // 青色申告特別控除額の計算: ⑥ ⑦, then the two blocks (⑧ ⑨, ⑩ ⑪).
    const int top = 82 + 22 * kMonthRows + 10;
    Title(l, QRect(4, top, 320, 20), "青色申告特別控除額の計算");
    for (int i = 0, line = 0; i < int(std::size(kDeductionLines)); ++i) {
        const QPoint at(4, top + 20 + 28 * i);
        // Headings take a line of space but no number. `line` advances only for amounts, so entry
        // 3 becomes "Deduction.2" and entry 6 "Deduction.4".
        if (i == 2 || i == 5) {
            Item& block = Box(l, QRect(at, QSize(330, 28)), U(kDeductionLines[i]), 12);
            block.align = Qt::AlignLeft | Qt::AlignVCenter;
            block.background = kFace;
            continue;
        }
        CalcLine(l, at, 210, kDeductionLines[i], QString("Deduction.%1").arg(line++), 28);
    }
    return l;
}

// The settlement's warnings of one kind, one a line.
QString IssueText(const Settlement& s, SettlementIssue issue) {
    // Gives an empty string when no warning of this kind exists, which leaves the warning place
    // blank.
    QStringList lines;
    for (const SettlementWarning& w : s.warnings)
        if (w.issue == issue)
            lines << FromSj(w.text);
    return lines.join('\n');
}

} // namespace

// Appends to the schedule's page from y 356 down. The interest table ends at 468 and the rent
// table at 586, and the rent warning fits between that and the page's height of 610.
void AddDetailTables(Layout& l) {
    const std::vector<int> widths = {220, 110, 110, 110};
    const int below =
        TypedTable(l, "Interest", FormTableKind::Interest, {4, 356}, widths, kDetailRows, 32, 20);
    // The form prints the note on the table's title band.
    Item& note = Box(l, QRect(150, 356, 150, 20), U("(金融機関を除く)"), 13, false);
    note.align = Qt::AlignRight | Qt::AlignVCenter;
    note.color = Qt::white;
    note.wrap = false;
    const int rentEnd =
        TypedTable(l, "Rent", FormTableKind::Rent, {4, below + 6}, widths, kDetailRows, 32, 20);
    Value(l, "Rent.check", QRect(4, rentEnd + 1, 560, 18), false, false);
    l.texts.back().color = kRed;
    TypedTable(l, "Fees", FormTableKind::Fees, {570, 356}, {221, 110, 110, 110}, kDetailRows, 32,
               20);
    Title(l, QRect(570, below + 6, 280, 20), "本年中における特殊事情");
    Box(l, QRect(570, below + 26, 551, 72), QString());
    TextPlace memo;
    // The header sheet has a "Memo1" too, for another field. They do not clash because each sheet
    // is painted with its own Content. The default text stays unless DPPageContent is given
    // circumstances.
    memo.name = U("Memo1");
    memo.rect = QRect(572, below + 28, 547, 68);
    memo.text = U("特になし");
    memo.fontPx = 13;
    memo.field = true;
    memo.align = Qt::AlignLeft | Qt::AlignTop;
    l.texts.push_back(memo);
}

bool IsDetailTableText(const QString& name) {
    // The dot belongs to the prefix, and "Rent.check" matches as well as the cells. The
    // circumstances text "Memo1" does not.
    for (const char* prefix : {"Interest.", "Rent.", "Fees."})
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

void FillDetailTables(Content& c, const Settlement& s, bool checks) {
    for (FormTableKind kind : {FormTableKind::Interest, FormTableKind::Rent, FormTableKind::Fees})
        FillTyped(c, DetailName(kind), kind, s.Detail(kind).rows, kDetailRows);
    if (checks) {
        c.texts[U("Rent.check")] = IssueText(s, SettlementIssue::Rent);
    }
}

// Built on the first call and then shared, so references and pointers to it stay valid.
const Layout& Page2Layout() {
    static const Layout l = MakePage2();
    return l;
}

// Fills the names MakePage2 placed. Each amount goes through Amount or FormCellText, so a zero is
// written by the same formatter as other figures.
Content Page2Content(const Settlement& s, bool checks) {
    Content c;
    const FormPage2& p = s.page2;
    const MonthlySales& m = p.monthly;
    for (int r = 0; r < 12; ++r) {
        c.texts[QString("Month.%1.0").arg(r)] = Amount(m.sales[size_t(r)]);
        c.texts[QString("Month.%1.1").arg(r)] = Amount(m.purchases[size_t(r)]);
    }
    c.texts[U("Month.12.0")] = Amount(m.household);
    c.texts[U("Month.13.0")] = Amount(m.miscellaneous);
    c.texts[U("Month.14.0")] = Amount(m.SalesTotal());
    c.texts[U("Month.14.1")] = Amount(m.PurchaseTotal());
    // Without reduced-rate figures the row gets no entries and prints blank, not as zeros.
    if (m.hasReduced) {
        c.texts[U("Month.15.0")] = Amount(m.reducedSales);
        c.texts[U("Month.15.1")] = Amount(m.reducedPurchases);
    }

    FillTyped(c, "Wages", FormTableKind::Wages, p.wages.rows, kWageRows + 1);
    FillTyped(c, "FamilyWages", FormTableKind::FamilyWages, p.familyWages.rows, kFamilyWageRows);
    // Copies the table's sums into a row so that FormCellText formats them like the rows above.
    // Age is skipped because a sum of ages has no meaning, and its total cell stays empty.
    auto totals = [&](const char* name, const WageTable& w, int firstCol) {
        const FormTableKind kind = w.kind;
        const auto& columns = FormTableColumns(kind);
        FormRowValues sums;
        sums.months = w.months;
        sums.amount = w.amount;
        sums.bonus = w.bonus;
        sums.withholding = w.withholding;
        for (size_t col = size_t(firstCol); col < columns.size(); ++col)
            if (columns[col].column != FormColumn::Age)
                c.texts[QString("%1.total.%2").arg(name).arg(col)] =
                    FromSj(FormCellText(columns[col].column, sums));
        if (checks)
            c.texts[QString("%1.check").arg(name)] =
                IssueText(s, w.kind == FormTableKind::Wages ? SettlementIssue::Wages
                                                            : SettlementIssue::FamilyWages);
    };
    totals("Wages", p.wages, 1);
    totals("FamilyWages", p.familyWages, 2);

    const BadDebtTable& b = p.badDebt;
    const Currency badDebt[] = {b.individual, b.receivables, b.limit, b.lumpSum, b.Total()};
    for (int i = 0; i < 5; ++i)
        c.texts[QString("BadDebt.%1").arg(i)] = Amount(badDebt[i]);
    if (checks)
        c.texts[U("BadDebt.check")] = IssueText(s, SettlementIssue::BadDebtOverLimit);
    // ⑥ and ⑧/⑩: the books hold no 不動産所得. The block of the filer's amount is filled, the
    // other left empty: 65万円又は55万円 (and the larger amounts of later years) or 10万円.
    const bool large = p.deduction.cap > Currency::FromYen(100000);
    c.texts[U("Deduction.0")] = Amount(Currency());
    c.texts[U("Deduction.1")] = Amount(p.deduction.income);
    c.texts[large ? U("Deduction.2") : U("Deduction.4")] = Amount(Currency());
    c.texts[large ? U("Deduction.3") : U("Deduction.5")] = Amount(p.deduction.deduction);
    return c;
}

// Field 0 is "Memo1" and field 9 "Memo10". The value indexes the list unchecked, so a new
// FilerField needs a name here and a box in MakeHeader. The reference stays valid because the list
// is static.
const QString& FilerFieldName(FilerField field) {
    static const QStringList names = {"Memo1", "Memo2", "Memo3", "Memo4", "Memo5",
                                      "Memo6", "Memo7", "Memo8", "Memo9", "Memo10"};
    return names[int(field)];
}

std::map<QString, QString> HeaderFieldsOf(const TAccountBook* book) {
    std::map<QString, QString> fields;
    // Without a book the entries still exist with empty texts, so each header field is set and
    // none is left over from another book.
    for (int i = 0; i < kFilerFieldCount; ++i)
        fields[FilerFieldName(FilerField(i))] =
            book ? FromSj(book->Filer()->Text(FilerField(i))) : QString();
    return fields;
}

} // namespace zf::sheet
