#pragma once
// 源泉徴収ありの入金: the slip a fee received net of withheld tax proposes, the subject the tax
// goes to, and the 支払調書 typed per payer. Texts are Shift-JIS.

#include "edit/SlipLines.h"
#include "report/Withholding.h"

#include <string>

namespace zf {

// 源泉所得税 below 事業主貸, made the first time (its ledger totals the year's withheld tax).
// Fails with "事業主貸科目がありません".
TAcntSubject* EnsureWithholdingSubject(TAccountBook* book);

struct WithholdingProposal {
    Currency fee, tax, received;
};
// From the fee, or from the amount received (worked back to the larger fee that gives it), by
// the rates of the book's year.
WithholdingProposal ProposeFromFee(const TAccountBook* book, Currency fee);
WithholdingProposal ProposeFromReceived(const TAccountBook* book, Currency received);

// The slip editor's lines of the proposal: the receiving subject (a bank or 売掛金) debited with
// the amount received, 源泉所得税 with the tax (made if missing), the sales subject credited with
// the fee. Subject texts are names, or codes when `byCode` (a subject without a code: its name).
SlipGrid WithholdingLines(TAccountBook* book, const WithholdingProposal& p, TAcntSubject* receipt,
                          TAcntSubject* sales, bool byCode = false);

// Stores the payer's 支払調書 as typed (amount texts as the form's cells read them); blank
// figures and address take it out of the book.
void SetPayerStatement(TAccountBook* book, const std::string& payer, const std::string& address,
                       const std::string& fees, const std::string& tax);

} // namespace zf
