#include "edit/CarryForward.h"

#include "model/Costs.h"
#include "model/Deprec.h"
#include "model/FormData.h"
#include "model/Withholding.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Sjis.h"
#include "report/Deduction.h"
#include "report/Settlement.h"
#include "report/Vat.h"
#include "storage/BookStream.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace zf {

namespace {

[[noreturn]] void Refuse(const std::string& reason) {
    throw ECarryRefused(sj("次年度への繰越ができません: ") + reason);
}

// Moved by a year, the day clamped to the month's length (29 February).
TDateTime NextYearDate(TDateTime d) {
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    // The month length is asked for the target year: 29 February 2028 becomes 28 February 2029.
    return EncodeDate(y + 1, m, std::min(day, DaysInMonth(y + 1, m)));
}

bool IsProfitOrLoss(const TAcntSubject* s) {
    return s->Is<TAcntLoss>() || s->Is<TAcntProfit>();
}

struct Plan {
    std::unordered_map<const TAcntSubject*, Currency> carried;
    // The 改定取得価額 each declining-balance asset of the law of 2007 takes into the next year.
    std::unordered_map<const TDepreciation*, Currency> revised;
    // Assets expensed in full in the year they were bought: the next year's schedule has no row
    // for them (their subjects go on, at 0).
    std::vector<const TDeprecProperty*> expensed;

    // The new OpeningBalance of a subject: its carried value and its children's, signed.
    Currency Opening(const TAcntSubject* s) const {
        // at() throws for a subject without an entry, so PlanSubject must have covered the whole
        // subtree before this is called.
        Currency sum = carried.at(s);
        for (const TAcntSubject* c : s->Children())
            if (!c->AsNote())
                sum = sum + (c->GetDrCr() == s->GetDrCr() ? Opening(c) : -Opening(c));
        return sum;
    }
    Currency ListOpening(const TSubjectRefList* list) const {
        Currency sum;
        // A null list sums to 0, and an entry whose subject is gone or not planned is passed over
        // before Opening could throw on it.
        for (int i = 0; list && i < list->EntryCount(); ++i)
            if (const TAcntSubject* s = list->SubjectOf(i); s && carried.count(s))
                sum = sum + Opening(s);
        return sum;
    }
};

// Each subject its own part of the closing balance: what it carried and its own notes, without
// its children's (they carry theirs). Revenue and expense subjects open at 0, and so does every
// subject below one.
void PlanSubject(const TAcntSubject* s, bool zero, const BookFigures& figures, Plan& plan) {
    // Balance is taken as including the children, so they are taken out again with their sign. A
    // debit subject of 100 with a debit child of 30 and a credit child of 20 carries 100 - 30 + 20
    // = 90, and Plan::Opening gets back 90 + 30 - 20 = 100.
    Currency own = figures.Balance(s);
    for (const TAcntSubject* c : s->Children()) {
        if (c->AsNote())
            continue;
        const Currency b = figures.Balance(c);
        own = own - (c->GetDrCr() == s->GetDrCr() ? b : -b);
        PlanSubject(c, zero, figures, plan);
    }
    plan.carried[s] = zero ? Currency() : own;
}

// Overwrites what PlanSubject stored, so it must run after it. It clears the whole subtree because
// the amount moved into the capital is the balance including the children; a child left standing
// would count twice.
void ZeroBelow(const TAcntSubject* s, Plan& plan) {
    plan.carried[s] = Currency();
    for (const TAcntSubject* c : s->Children())
        if (!c->AsNote())
            ZeroBelow(c, plan);
}

void CheckStatements(const Settlement& s, Currency& line43) {
    const PLStatement& pl = s.statement;
    if (!s.Computable())
        Refuse(sj("損益計算書: ") + s.missing.front());
    if (!pl.Warnings().empty())
        Refuse(sj("損益計算書: ") + pl.Warnings().front());
    const BSTotals& totals = s.balanceSheet.totals;
    if (totals.ClosingDiffers())
        Refuse(sj("貸借対照表の12月31日期末の合計が違います（資産の部 ") +
               FormatYenGrouped(totals.leftClosing) + sj("、負債・資本の部 ") +
               FormatYenGrouped(totals.rightClosing) + sj("）"));
    line43 = pl.Amount(43);
    if (!s.unplaced.empty())
        Refuse(sj("損益計算書: ") + s.unplaced.front().subject->SubjectName() + sj("の ") +
               FormatYenGrouped(s.unplaced.front().amount) + sj(" 円がどの行にも載っていません"));
    if (line43 != totals.income)
        Refuse(sj("青色申告特別控除前の所得 ") + FormatYenGrouped(line43) + sj(" が帳簿の所得 ") +
               FormatYenGrouped(totals.income) +
               sj(" と違います（損益計算書の項目に載っていない科目があります）"));
    for (const DeprecRow& row : s.schedule.rows)
        if (!row.error.empty())
            Refuse(sj("減価償却費の計算: ") +
                   (row.subject ? row.subject->SubjectName() : std::string()) + sj(": ") +
                   row.error);
}

// Every asset's balance must be its closing book value: the year's depreciation is recorded.
void CheckDepreciation(const TAcntSubject* s, const TAccountBook* book, const BookFigures& figures,
                       Plan& plan) {
    for (const TAcntSubject* c : s->Children()) {
        if (c->AsNote())
            continue;
        if (c->Is<TDeprecProperty>()) {
            const auto* asset = static_cast<const TDeprecProperty*>(c);
            const TDepreciation* d = asset->Deprec();
            TDepreciation::BookInputs inputs;
            inputs.preDeprecValue = figures.PreDeprecValue(asset);
            inputs.openingBalance = figures.OpeningBalance(asset) - ChildAssetsOpening(asset);
            inputs.bookYear = book->Year();
            d->FixBookInputs(&inputs);
            Currency end;
            try {
                end = d->EndValue();
                if (d->Mode() == dmExp)
                    plan.revised[d] = d->NextRevisedAcValue();
                int y = 0, m = 0, day = 0;
                if (d->AcquisitionDate() != 0)
                    DecodeDate(d->AcquisitionDate(), y, m, day);
                if (end.IsZero() && inputs.preDeprecValue > Currency() && y == book->Year())
                    plan.expensed.push_back(asset);
            } catch (const Exception& e) {
                d->FixBookInputs(nullptr);
                Refuse(asset->SubjectName() + sj(": ") + e.Message());
            }
            d->FixBookInputs(nullptr);
            const Currency balance = figures.Balance(asset) - ChildAssetsBalance(asset);
            if (balance != end)
                Refuse(asset->SubjectName() + sj("の減価償却が記録されていません（残高 ") +
                       FormatYenGrouped(balance) + sj("、未償却残高 ") + FormatYenGrouped(end) +
                       sj("）"));
        }
        CheckDepreciation(c, book, figures, plan);
    }
}

class NextYearEdits : public StreamEdits {
public:
    NextYearEdits(const TAccountBook* book, const Plan& plan)
        : book_(book), plan_(plan),
          schedule_(FindStatementList(book, StatementList::DeprecAssets)) {}

    bool Keeps(const TComponent& c) const override {
        // The year's slips, typed tables and payers' 支払調書 stay behind; templates and shares go
        // on.
        if (c.Is<TSubjectRefContainer>() && c.Owner() == schedule_) {
            const TAcntSubject* s = static_cast<const TSubjectRefContainer&>(c).Subject();
            if (std::find(plan_.expensed.begin(), plan_.expensed.end(), s) != plan_.expensed.end())
                return false;
        }
        return !c.Is<TAllotNote>() && !c.Is<TSlip>() && !c.Is<TFormTable>() &&
               !c.Is<TPayerStatement>();
    }

    bool Replaces(const TPersistent& obj, const PropInfo& p, PropValue& value) const override {
        const char* name = p.name;
        if (&obj == book_) {
            if (std::strcmp(name, "Year") == 0) {
                value = int64_t(book_->Year() + 1);
                return true;
            }
            if (std::strcmp(name, "SubmitDate") == 0) { // this year's return's
                value = 0.0;
                return true;
            }
            if (std::strcmp(name, "BlueDeduction") == 0) {
                value = int64_t(CarriedDeductionChoice(book_->BlueDeduction(), book_->Year()));
                return true;
            }
            if (std::strcmp(name, "StartDate") == 0 || std::strcmp(name, "EndDate") == 0) {
                const TDateTime d = name[0] == 'S' ? book_->StartDate() : book_->EndDate();
                value = d == 0 ? 0.0 : NextYearDate(d);
                return true;
            }
            // The statements' rules and memory go on; this year's imports stay with their slips.
            if (std::strcmp(name, "LastImport") == 0) {
                value = std::string();
                return true;
            }
            if (std::strcmp(name, "LastImportNo") == 0) {
                value = int64_t(0);
                return true;
            }
            // The next year starts a record of its own; this one stays with this year's slips.
            if (std::strcmp(name, "CorrectionRecord") == 0) {
                value = std::string();
                return true;
            }
            return false;
        }
        if (std::strcmp(name, "CarriedValue") == 0) {
            if (!obj.Is<TAcntSubject>())
                return false;
            const auto* s = static_cast<const TAcntSubject*>(&obj);
            if (auto it = plan_.carried.find(s); it != plan_.carried.end()) {
                value = it->second;
                return true;
            }
            return false;
        }
        // The 消費税 settings keep the filer's status, 事業区分 and 届出書; the 中間納付 and a
        // 2023 registration date are the year's own, a method the next year does not allow is
        // chosen again.
        if (obj.Is<TVatSettings>()) {
            const auto& v = static_cast<const TVatSettings&>(obj);
            if (std::strcmp(name, "Registered") == 0) {
                value = 0.0;
                return true;
            }
            if (std::strcmp(name, "Interim") == 0 || std::strcmp(name, "InterimLocal") == 0) {
                value = Currency();
                return true;
            }
            if (std::strcmp(name, "Method") == 0 && v.Method() != VatMethod::Unset &&
                !MethodAllowedInYear(v.Method(), book_->Year() + 1)) {
                value = int64_t(0);
                return true;
            }
            return false;
        }
        if (std::strcmp(name, "LastSlipNo") == 0 && obj.Is<TSlipFolder>()) {
            value = int64_t(0);
            return true;
        }
        if (std::strcmp(name, "DeprecTerm") == 0 && obj.Is<TDepreciation>()) {
            value = int64_t(12);
            return true;
        }
        if (std::strcmp(name, "RevisedAcValue") == 0 && obj.Is<TDepreciation>()) {
            auto it = plan_.revised.find(static_cast<const TDepreciation*>(&obj));
            if (it == plan_.revised.end())
                return false;
            value = it->second;
            return true;
        }
        // A special (割増) depreciation is the year's own: the next year starts without one.
        if (std::strcmp(name, "SpecialDeprecValue") == 0 && obj.Is<TDepreciation>()) {
            value = Currency();
            return true;
        }
        return false;
    }

private:
    const TAccountBook* book_;
    const Plan& plan_;
    const TSubjectRefList* schedule_;
};

} // namespace

std::string CarryForwardStream(const TAccountBook* book, std::vector<std::string>* leftOff) {
    const TAcntLedger* ledger = Ledger(book);
    if (!ledger)
        Refuse(sj("総勘定元帳がありません"));
    if (book->Year() >= 9999)
        Refuse(std::to_string(book->Year() + 1) + sj("年の帳簿は作れません"));
    const Settlement settlement(book);
    const BookFigures& figures = settlement.figures;
    Currency line43;
    CheckStatements(settlement, line43);
    Plan plan;
    CheckDepreciation(ledger, book, figures, plan);

    plan.carried[ledger] = Currency();
    for (const TAcntSubject* root : ledger->Children())
        if (!root->AsNote())
            PlanSubject(root, IsProfitOrLoss(root), figures, plan);
    if (TAcntIncome* income = IncomeSubject(book))
        ZeroBelow(income, plan);
    // The owner's drawings and borrowings go into the capital, which takes in the year's income.
    const TAcntSubject* drawings = FindSubject(ledger, sj("事業主貸"));
    const TAcntSubject* borrowings = FindSubject(ledger, sj("事業主借"));
    const TAcntSubject* capital = nullptr;
    std::vector<const TAcntSubject*> stack{ledger};
    while (!capital && !stack.empty()) {
        const TAcntSubject* s = stack.back();
        stack.pop_back();
        if (s->Is<TAcntPrivateCapital>()) {
            capital = s;
            break;
        }
        const auto& children = s->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->AsNote())
                stack.push_back(*it);
    }
    if (!capital)
        Refuse(sj("元入金 科目が見つかりません"));
    Currency intoCapital = line43;
    if (borrowings) {
        intoCapital = intoCapital + figures.Balance(borrowings);
        ZeroBelow(borrowings, plan);
    }
    if (drawings) {
        intoCapital = intoCapital - figures.Balance(drawings);
        ZeroBelow(drawings, plan);
    }
    plan.carried[capital] = plan.carried.at(capital) + intoCapital;

    const Currency left = plan.ListOpening(FindStatementList(book, StatementList::Assets));
    const Currency right = plan.ListOpening(FindStatementList(book, StatementList::DebtsCapital));
    if (left != right)
        Refuse(sj("次年度の1月1日期首の合計が合いません（資産の部 ") + FormatYenGrouped(left) +
               sj("、負債・資本の部 ") + FormatYenGrouped(right) + sj("）"));

    NextYearEdits edits(book, plan);
    std::string bytes = WriteResourceStream(*book, edits);
    if (leftOff) {
        leftOff->clear();
        const TSubjectRefList* schedule = FindStatementList(book, StatementList::DeprecAssets);
        for (const TDeprecProperty* asset : plan.expensed)
            if (IndexOfSubject(schedule, asset) >= 0)
                leftOff->push_back(asset->SubjectName());
    }
    return bytes;
}

std::string NextYearFileName(const std::string& bookPath, int32_t year) {
    const size_t slash = bookPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : bookPath.substr(0, slash + 1);
    std::string stem = bookPath.substr(folder.size());
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    // A stem that ends in the year (after no other digit) names the year: the next one replaces
    // it. No byte of a multibyte character (Shift-JIS or UTF-8) but the first can be a digit.
    const std::string y = std::to_string(year);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (stem.size() >= y.size() && stem.compare(stem.size() - y.size(), y.size(), y) == 0 &&
        (stem.size() == y.size() || !digit(stem[stem.size() - y.size() - 1])))
        return folder + stem.substr(0, stem.size() - y.size()) + std::to_string(year + 1) + ".dfm";
    return folder + stem + "-" + std::to_string(year + 1) + ".dfm";
}

} // namespace zf
