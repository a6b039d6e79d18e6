/*
 * Gathers, payer by payer, what the slips touching the withheld-tax subject credit and withhold,
 * then sets the typed statements beside those sums. Slips are read before statements, so a payer
 * known from a statement alone lands at the end with zero sums. The text functions turn rows and
 * totals into seven cells in one column order, and the print calls them on demand, with the total
 * as its last row.
 */
#include "report/Withholding.h"

#include "platform/Sjis.h"

#include <unordered_map>
#include <unordered_set>

namespace zf {

// Null when the ledger or either level of the subject is absent; the list then holds typed
// statements alone.
TAcntSubject* WithholdingSubject(const TAccountBook* book) {
    const TAcntLedger* ledger = Ledger(book);
    TAcntSubject* drawings = ledger ? FindSubject(ledger, sj("事業主貸")) : nullptr;
    return drawings ? FindSubject(drawings, sj("源泉所得税")) : nullptr;
}

WithholdingList BuildWithholdingList(const TAccountBook* book) {
    WithholdingList list;
    // Payers map to row indexes, not addresses, because push_back can move the rows. A reference
    // from rowOf likewise holds only until the next rowOf call.
    std::unordered_map<std::string, size_t> byPayer;
    auto rowOf = [&](const std::string& payer) -> PayerRow& {
        auto [it, added] = byPayer.emplace(payer, list.rows.size());
        if (added) {
            PayerRow row;
            row.payer = payer;
            list.rows.push_back(row);
        }
        return list.rows[it->second];
    };
    if (const TAcntSubject* subject = WithholdingSubject(book)) {
        std::unordered_set<const TSlip*> seen;
        for (int i = 0, n = subject->NoteCount(); i < n; ++i) {
            const TAllotNote* note = subject->GetNote(i);
            const TSlip* slip = note ? note->Slip() : nullptr;
            // A slip posting to the subject twice is taken once, since the inner loop already sums
            // all its notes.
            if (!slip || !seen.insert(slip).second)
                continue;
            PayerRow& row = rowOf(slip->Partner());
            ++row.payments;
            for (int k = 0, m = slip->NoteCount(); k < m; ++k) {
                const TAllotNote* x = slip->GetNote(k);
                if (!x)
                    continue;
                // With bank 89,790 and 源泉所得税 10,210 debited against sales 100,000 credited, fees
                // grow by 100,000 and tax by 10,210.
                if (x->GetDrCr() == dcCreditor)
                    row.fees += x->V();
                if (x->Owner() == subject)
                    row.tax += x->GetDrCr() == dcDebtor ? x->V() : -x->V();
            }
        }
    }
    for (const TPayerStatement* s : PayerStatements(book)) {
        PayerRow& row = rowOf(s->Payer());
        // Of several statements for one payer, the first supplies figures and address.
        if (!row.statement) {
            row.statement = s;
            row.address = s->Address();
        }
    }
    for (const PayerRow& r : list.rows) {
        list.fees += r.fees;
        list.tax += r.tax;
    }
    return list;
}

std::vector<std::string> WithholdingHeadings() {
    return {sj("支払者"),       sj("所在地"),         sj("収入金額"),
            sj("源泉徴収税額"), sj("支払調書の金額"), sj("支払調書の源泉徴収税額"),
            sj("照合")};
}

std::vector<std::string> WithholdingTexts(const PayerRow& row) {
    const bool typed = row.statement != nullptr;
    return {row.payer.empty() ? sj("（取引先なし）") : row.payer,
            row.address,
            FormatYenGrouped(row.fees),
            FormatYenGrouped(row.tax),
            typed ? FormatYenGrouped(row.statement->Fees()) : std::string(),
            typed ? FormatYenGrouped(row.statement->Tax()) : std::string(),
            !typed         ? std::string()
            : row.Agrees() ? sj("一致")
                           : sj("不一致")};
}

std::vector<std::string> WithholdingTotalTexts(const WithholdingList& list) {
    return {sj("合計"), "", FormatYenGrouped(list.fees), FormatYenGrouped(list.tax), "", "", ""};
}

BooksPrint WithholdingPrint(WithholdingList list) {
    BooksPrint print;
    print.title = sj("支払者ごとの収入金額と源泉徴収税額");
    print.span = sj("通年");
    print.table.header = WithholdingHeadings();
    print.table.rightAligned = {false, false, true, true, true, true, false};
    // Read the count before the list is moved into fill below.
    print.table.rowCount = list.rows.size() + 1;
    // The closure owns the rows but not the statements they point to, which must outlive the
    // print.
    print.table.fill = [list = std::move(list)](size_t i, std::vector<std::string>& cells) {
        cells = i < list.rows.size() ? WithholdingTexts(list.rows[i]) : WithholdingTotalTexts(list);
    };
    return print;
}

} // namespace zf
