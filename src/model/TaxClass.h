#pragma once
// The 消費税 class of a subject and of each line (税込経理), the 事業区分 of sales subjects and
// the year's 消費税 settings. A book keeps each of them only once set: a subject or note
// without a class of its own answers its default, which is never written.

#include "model/AcntCls.h"

#include <string>
#include <string_view>
#include <vector>

namespace zf {

// Stored as its spelling (Shift-JIS), never as its number.
enum class TaxClass : uint8_t {
    None,           // not set: the default applies
    Sales10,        // 課税売上10%
    Sales8,         // 課税売上8%（軽減）
    ExportSales,    // 免税売上
    ExemptSales,    // 非課税売上
    Purchase10,     // 課税仕入10%
    Purchase8,      // 課税仕入8%（軽減）
    ExemptPurchase, // 非課税仕入
    Outside,        // 対象外
};
inline constexpr int kTaxClassCount = 9;

// The spelling of a class, Shift-JIS; empty for None.
const std::string& TaxClassText(TaxClass c);
// The class of a spelling; None for an empty or unknown text.
TaxClass TaxClassOfText(std::string_view sjisText);
// Refuses an unknown spelling with ERangeError; None for an empty text.
TaxClass ParseTaxClass(const std::string& sjisText);

inline bool IsSalesClass(TaxClass c) {
    return c == TaxClass::Sales10 || c == TaxClass::Sales8 || c == TaxClass::ExportSales ||
           c == TaxClass::ExemptSales;
}
inline bool IsPurchaseClass(TaxClass c) {
    return c == TaxClass::Purchase10 || c == TaxClass::Purchase8 || c == TaxClass::ExemptPurchase;
}
inline bool IsTaxablePurchase(TaxClass c) {
    return c == TaxClass::Purchase10 || c == TaxClass::Purchase8;
}

// The default chart's class of a subject name (UTF-8 table, compared in Shift-JIS); None when
// the name is not in the table.
TaxClass DefaultTaxClassOfName(const std::string& sjisName);

// The class of a subject itself: its own, else the first of its owners (itself first) that has
// one of its own or a name in the default table, a depreciable asset being 課税仕入10%; at the
// top, 課税売上10% under the revenue root, 課税仕入10% under the expense root, else 対象外.
TaxClass SubjectTaxClass(const TAcntSubject* subject);
// The same without the subject's own class: what it takes when its own is removed.
TaxClass InheritedTaxClass(const TAcntSubject* subject);
// Whether the subject lies outside the revenue and expense roots: its class then holds for its
// debits only, its credits are 対象外.
bool IsBalanceSheetSubject(const TAcntSubject* subject);

// The class a line counts in: its own, else 対象外 on a slip of the stock count and for a credit
// to a balance-sheet subject, else its subject's (passed in when the caller knows it).
TaxClass LineTaxClass(const TAllotNote* note);
TaxClass LineTaxClass(const TAllotNote* note, TaxClass subjectClass, bool balanceSheet);

// The slip editor's text of a line's own class: its spelling, followed by "（インボイスなし）" on
// a marked line ("インボイスなし" alone: the subject's class with the mark); empty: the default.
std::string LineClassText(const TAllotNote* note);
struct LineClassChoice {
    TaxClass cls = TaxClass::None;
    bool noInvoice = false;
};
// Refuses (ERangeError) a text that is none of them.
LineClassChoice ParseLineClassText(const std::string& sjis);
// The texts completion offers, Shift-JIS.
const std::vector<std::string>& LineClassTexts();
// The class a new line of the subject takes on that side (a credit to a balance-sheet subject is
// 対象外).
TaxClass DefaultLineClass(const TAcntSubject* subject, TDrCr side);

// The 事業区分 (1 to 6) of a sales subject: its own, else its owners'; 0 when none has one (the
// book's default then applies).
int SubjectKubun(const TAcntSubject* subject);

// The year's settings, the book's nested object "Vat"; every field at 0 is not written.
enum class VatStatus : int32_t { Unset = 0, Exempt = 1, Taxable = 2 };
enum class VatMethod : int32_t { Unset = 0, Niwari = 1, Sanwari = 2, Kani = 3, Honsoku = 4 };

class TVatSettings : public TPersistent {
    ZF_CLASS(TVatSettings)
public:
    VatStatus Status() const { return VatStatus(status_); }
    VatMethod Method() const { return VatMethod(method_); }
    int32_t StatusValue() const { return status_; }
    void SetStatusValue(int32_t v);
    int32_t MethodValue() const { return method_; }
    void SetMethodValue(int32_t v);
    // The book's default 事業区分; 0 reads as 第一種.
    int32_t Kubun() const { return kubun_; }
    void SetKubun(int32_t k);
    // 簡易課税制度選択届出書 filed: 1.
    int32_t KaniFiled() const { return kaniFiled_; }
    void SetKaniFiled(int32_t v) { kaniFiled_ = v ? 1 : 0; }
    // The インボイス registration date of a 2023 book; 0 none.
    TDateTime Registered() const { return registered_; }
    void SetRegistered(TDateTime d) { registered_ = d; }
    // 中間納付税額 and 中間納付譲渡割額 as typed.
    Currency Interim() const { return interim_; }
    void SetInterim(Currency v) { interim_ = v; }
    Currency InterimLocal() const { return interimLocal_; }
    void SetInterimLocal(Currency v) { interimLocal_ = v; }

    bool Empty() const;
    void CopyFrom(const TVatSettings& s);
    bool operator==(const TVatSettings& o) const;

private:
    int32_t status_ = 0, method_ = 0, kubun_ = 0, kaniFiled_ = 0;
    TDateTime registered_ = 0;
    Currency interim_, interimLocal_;
};

} // namespace zf
