/*
 * Computes the tax withheld from a fee, inverts that to find the fee behind a net payment, and
 * defines the component for one payer's typed figures. Both calculations pick a rate row by year
 * and work in whole yen; the inverse estimates a fee, then confirms it through the forward
 * calculation. The component's class record lists its properties and is registered for streaming,
 * and the look-ups filter a book's components by that type.
 */
#include "model/Withholding.h"

#include "model/ModuleRegistry.h"

namespace zf {

namespace {
template <class T> TComponent* Create(TComponent* owner) {
    return new T(owner);
}
} // namespace

const std::vector<WithholdingRate>& WithholdingRates() {
    static const std::vector<WithholdingRate> rates = {
        {0, 1000, 2000, 1000000},
        {2013, 1021, 2042, 1000000},
        {2038, 1000, 2000, 1000000},
    };
    return rates;
}

// Rows must stay in ascending fromYear, because the last one not above the year wins: 2037 takes
// the 2013 row, 2038 the next. A year below 0 falls back to the first row.
const WithholdingRate& WithholdingRateOf(int year) {
    const std::vector<WithholdingRate>& rates = WithholdingRates();
    const WithholdingRate* found = &rates.front();
    for (const WithholdingRate& r : rates)
        if (year >= r.fromYear)
            found = &r;
    return *found;
}

Currency WithheldTax(int year, Currency fee) {
    const WithholdingRate& r = WithholdingRateOf(year);
    const int64_t yen = fee.TruncYen();
    if (yen <= 0)
        return Currency();
    // For 1,500,000 yen in 2020: 1,000,000 × 1021 + 500,000 × 2042 = 2,042,000,000, giving 204,200
    // yen. Only the sum is divided, so the two parts are not truncated separately.
    const int64_t low = std::min(yen, r.threshold);
    const int64_t tenThousandths =
        CheckedAdd(CheckedMul(low, r.low), CheckedMul(yen - low, r.high));
    return Currency::FromYen(tenThousandths / 10000);
}

Currency FeeFromReceived(int year, Currency received) {
    const WithholdingRate& r = WithholdingRateOf(year);
    const int64_t net = received.TruncYen();
    if (net <= 0)
        return Currency();
    // The net grows by 0 or 1 yen with each yen of fee, so the fee lies next to the estimate.
    const int64_t lowNet = r.threshold - r.threshold * r.low / 10000;
    // TruncYen leaves at most about 9.2e14, so multiplying by 10000 still fits in 64 bits.
    const int64_t estimate = net <= lowNet
                                 ? net * 10000 / (10000 - r.low)
                                 : r.threshold + (net - lowNet) * 10000 / (10000 - r.high);
    int64_t best = 0;
    // Searching downwards makes the first match the largest fee: at 10%, fees of 9 and 10 both net
    // 9, and 10 is returned.
    for (int64_t fee = estimate + 8; fee >= std::max<int64_t>(1, estimate - 8); --fee) {
        const Currency f = Currency::FromYen(fee);
        if ((f - WithheldTax(year, f)).TruncYen() == net) {
            best = fee;
            break;
        }
    }
    return Currency::FromYen(best);
}

const ClassInfo& TPayerStatement::StaticClass() {
    static const ClassInfo info = [] {
        using P = TPayerStatement;
        ClassInfo c{"TPayerStatement", &TDataComponent::StaticClass()};
        c.create = &Create<TPayerStatement>;
        c.mayOwn = false;
        c.ownProps = {
            MakeProp<&P::Payer, &P::SetPayer>("Payer", PropKind::String),
            MakeProp<&P::Address, &P::SetAddress>("Address", PropKind::String),
            MakeProp<&P::Fees, &P::SetFees>("Fees", PropKind::Money),
            MakeProp<&P::Tax, &P::SetTax>("Tax", PropKind::Money),
        };
        return c;
    }();
    return info;
}

TPayerStatement::TPayerStatement(TComponent* owner) : TDataComponent(owner) {
    SetName("");
}

std::vector<TPayerStatement*> PayerStatements(const TAccountBook* book) {
    std::vector<TPayerStatement*> out;
    if (book)
        for (int i = 0, n = book->ComponentCount(); i < n; ++i)
            if (auto* p = As<TPayerStatement>(book->Components(i)))
                out.push_back(p);
    return out;
}

// Names must match byte for byte; among duplicates the first in component order wins.
TPayerStatement* FindPayerStatement(const TAccountBook* book, const std::string& payer) {
    for (TPayerStatement* p : PayerStatements(book))
        if (p->Payer() == payer)
            return p;
    return nullptr;
}

void InitWithholdingModel() {
    RegisterStreamClasses({&TPayerStatement::StaticClass()});
}

} // namespace zf
