#pragma once
// 源泉徴収: the rates withheld from a fee by year, and the figures a payer's 支払調書 shows, typed
// by the filer per payer (owned by the book after its lists, written only once typed).

#include "model/AcntCls.h"

#include <string>
#include <vector>

namespace zf {

// The rates of the years from `fromYear` until the next row's, in ten-thousandths: up to
// `threshold` yen of one payment, and on the part above.
struct WithholdingRate {
    int fromYear;
    int64_t low, high;
    int64_t threshold;
};
// From 2013 to 2037 the income tax carries the 復興特別所得税 (× 1.021).
const std::vector<WithholdingRate>& WithholdingRates();
const WithholdingRate& WithholdingRateOf(int year);

// The tax withheld from one payment of `fee`: fee × low up to the threshold, the part above ×
// high, the sum truncated to the yen (toward zero).
Currency WithheldTax(int year, Currency fee);
// The fee of a payment received net of the tax: the largest fee whose net is `received` (where
// two fees give the same net, the payer's 支払調書 shows the larger); 0 for none above 0.
Currency FeeFromReceived(int year, Currency received);

// A payer's 支払調書 as typed: the payer is matched to the slips' partner by its name.
class TPayerStatement : public TDataComponent {
    ZF_CLASS(TPayerStatement)
public:
    explicit TPayerStatement(TComponent* owner);
    const std::string& Payer() const { return payer_; }
    void SetPayer(const std::string& s) { payer_ = s; }
    const std::string& Address() const { return address_; }
    void SetAddress(const std::string& s) { address_ = s; }
    Currency Fees() const { return fees_; }
    void SetFees(Currency v) { fees_ = v; }
    Currency Tax() const { return tax_; }
    void SetTax(Currency v) { tax_ = v; }

private:
    std::string payer_, address_;
    Currency fees_, tax_;
};
std::vector<TPayerStatement*> PayerStatements(const TAccountBook* book);
TPayerStatement* FindPayerStatement(const TAccountBook* book, const std::string& payer);

void InitWithholdingModel();

} // namespace zf
