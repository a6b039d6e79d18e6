#pragma once
// 支払者ごとの収入金額と源泉徴収税額: the fees and the tax withheld of the year, by payer (the
// slips' partner), with the payer's 支払調書 as typed beside them. Texts are Shift-JIS.

#include "model/Withholding.h"
#include "report/Books.h"

#include <optional>
#include <string>
#include <vector>

namespace zf {

// The subject the withheld tax is posted to: "源泉所得税" below 事業主貸; none before the first
// payment with withholding.
TAcntSubject* WithholdingSubject(const TAccountBook* book);

struct PayerRow {
    std::string payer; // the slips' partner; empty for slips without one
    std::string address;
    int payments = 0;
    // A payment's fee is what its slip credits (the sales, or a receivable it settles); its tax
    // what it debits to 源泉所得税, less what it credits there.
    Currency fees, tax;
    const TPayerStatement* statement = nullptr; // typed 支払調書, or none
    // The 支払調書 typed agrees with the books.
    bool Agrees() const {
        return statement && statement->Fees() == fees && statement->Tax() == tax;
    }
};

struct WithholdingList {
    std::vector<PayerRow> rows; // by the first payment in the subject's order; typed-only last
    Currency fees, tax;         // 所得の内訳 and the 源泉徴収税額 line of the return
};
WithholdingList BuildWithholdingList(const TAccountBook* book);

// The list's columns as the window, the print and the CLI show them.
std::vector<std::string> WithholdingHeadings();
std::vector<std::string> WithholdingTexts(const PayerRow& row);
std::vector<std::string> WithholdingTotalTexts(const WithholdingList& list);
// The list as the books print it: its rows, then the total.
BooksPrint WithholdingPrint(WithholdingList list);

} // namespace zf
