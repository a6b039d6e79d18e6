/*
 * Works out the consumption-tax class a subject or line counts in, and turns classes into editor
 * texts and back. A subject's class comes from a walk up its owners that takes the nearest answer;
 * a line's own class and two exceptions come before that. Texts are compared as Shift-JIS bytes,
 * and a class's spelling is found by its enum value. The year's settings are a separate streamed
 * object with range-checked setters, which the class walk does not consult.
 */
#include "model/TaxClass.h"

#include "model/Costs.h"
#include "model/Deprec.h"
#include "platform/Sjis.h"

#include <array>
#include <unordered_map>

namespace zf {

namespace {

// Indexed by the enum value, so the order must match TaxClass, with None's empty text first. An
// entry left out would make the array end in an empty string without a compile error.
const std::array<std::string, kTaxClassCount>& Spellings() {
    static const std::array<std::string, kTaxClassCount> texts{
        std::string(),    sj("課税売上10%"), sj("課税売上8%（軽減）"), sj("免税売上"),
        sj("非課税売上"), sj("課税仕入10%"), sj("課税仕入8%（軽減）"), sj("非課税仕入"),
        sj("対象外"),
    };
    return texts;
}

// The default chart's classes (tests/data/tax-classes.tsv holds the same table and checks it).
const std::unordered_map<std::string, TaxClass>& DefaultTable() {
    static const std::unordered_map<std::string, TaxClass> table = [] {
        struct Row {
            const char* name;
            TaxClass cls;
        };
        const Row rows[] = {
            {"売上", TaxClass::Sales10},
            {"商品の売上", TaxClass::Sales10},
            {"貸倒引当金繰戻", TaxClass::Outside},
            {"売上原価", TaxClass::Purchase10},
            {"商品（製品）", TaxClass::Purchase10},
            {"消耗品等", TaxClass::Purchase10},
            {"建物", TaxClass::Purchase10},
            {"建物付属設備", TaxClass::Purchase10},
            {"機械装置", TaxClass::Purchase10},
            {"車両運搬具", TaxClass::Purchase10},
            {"工具器具備品", TaxClass::Purchase10},
            {"土地", TaxClass::ExemptPurchase},
            {"租税公課", TaxClass::Outside},
            {"荷造運賃", TaxClass::Purchase10},
            {"水道光熱費", TaxClass::Purchase10},
            {"旅費交通費", TaxClass::Purchase10},
            {"通信費", TaxClass::Purchase10},
            {"広告宣伝費", TaxClass::Purchase10},
            {"接待交際費", TaxClass::Purchase10},
            {"損害保険料", TaxClass::ExemptPurchase},
            {"修繕費", TaxClass::Purchase10},
            {"消耗品費", TaxClass::Purchase10},
            {"減価償却費", TaxClass::Outside},
            {"福利厚生費", TaxClass::Purchase10},
            {"給料賃金", TaxClass::Outside},
            {"外注工賃", TaxClass::Purchase10},
            {"利子割引料", TaxClass::ExemptPurchase},
            {"地代家賃", TaxClass::Purchase10},
            {"貸倒金", TaxClass::Outside},
            {"雑費", TaxClass::Purchase10},
            {"専従者給与", TaxClass::Outside},
            {"貸倒引当金繰入", TaxClass::Outside},
            {"事業主貸", TaxClass::Outside},
            {"事業主借", TaxClass::Outside},
            {"元入金", TaxClass::Outside},
        };
        std::unordered_map<std::string, TaxClass> t;
        for (const Row& r : rows)
            t.emplace(sj(r.name), r.cls);
        return t;
    }();
    return table;
}

// Climbs the owners and remembers the last subject met before the ledger or a non-subject; null
// for a null pointer or the ledger itself, which IsBalanceSheetSubject then answers with true.
const TAcntSubject* TopBelowLedger(const TAcntSubject* s) {
    const TAcntSubject* top = nullptr;
    for (const TComponent* p = s; p; p = p->Owner()) {
        const auto* subject = As<TAcntSubject>(p);
        if (!subject || subject->Is<TAcntLedger>())
            break;
        top = subject;
    }
    return top;
}

} // namespace

const std::string& TaxClassText(TaxClass c) {
    // A value past the last class, such as 9, gets None's empty text instead of an out-of-range
    // read.
    return Spellings()[size_t(c) < Spellings().size() ? size_t(c) : 0];
}

TaxClass TaxClassOfText(std::string_view sjisText) {
    if (sjisText.empty())
        return TaxClass::None;
    for (int i = 1; i < kTaxClassCount; ++i)
        if (Spellings()[size_t(i)] == sjisText)
            return TaxClass(i);
    return TaxClass::None;
}

TaxClass ParseTaxClass(const std::string& sjisText) {
    TaxClass c = TaxClassOfText(sjisText);
    if (c == TaxClass::None && !sjisText.empty())
        throw ERangeError(sj("消費税の区分ではありません：") + sjisText);
    return c;
}

TaxClass DefaultTaxClassOfName(const std::string& sjisName) {
    auto it = DefaultTable().find(sjisName);
    return it == DefaultTable().end() ? TaxClass::None : it->second;
}

bool IsBalanceSheetSubject(const TAcntSubject* subject) {
    const TAcntSubject* top = TopBelowLedger(subject);
    return !top || !(top->Is<TAcntLoss>() || top->Is<TAcntProfit>());
}

namespace {
// At each level, nearest first, an own class wins over the name and the name over the asset kind;
// whatever is found ends the walk. So 租税公課 with no class of its own is 対象外 even if its owner is
// set to 課税仕入10%, while a subject of an unlisted name below 旅費交通費 takes 課税仕入10% from there. With
// ownCounts false only the starting subject's own class is passed over: its name and its owners'
// classes still count.
TaxClass ClassFrom(const TAcntSubject* subject, bool ownCounts) {
    const TAcntSubject* top = nullptr;
    for (const TComponent* p = subject; p; p = p->Owner()) {
        const auto* s = As<TAcntSubject>(p);
        if (!s || s->Is<TAcntLedger>())
            break;
        top = s;
        if (s->AsNote())
            continue;
        if (s->OwnTaxClass() && (ownCounts || s != subject))
            return TaxClass(s->OwnTaxClass());
        if (TaxClass d = DefaultTaxClassOfName(s->SubjectName()); d != TaxClass::None)
            return d;
        // Tested after the name, so a depreciable asset called 土地 stays 非課税仕入.
        if (s->Is<TDeprecProperty>())
            return TaxClass::Purchase10;
    }
    // A subject of the user's right under a root: sales and purchases at the standard rate.
    if (top && top->Is<TAcntProfit>())
        return TaxClass::Sales10;
    if (top && top->Is<TAcntLoss>())
        return TaxClass::Purchase10;
    return TaxClass::Outside;
}
} // namespace

TaxClass SubjectTaxClass(const TAcntSubject* subject) {
    return ClassFrom(subject, true);
}

TaxClass InheritedTaxClass(const TAcntSubject* subject) {
    return ClassFrom(subject, false);
}

// The order of the tests decides: a class set on the line holds even on a stock-count slip or for
// a balance-sheet credit. On an ordinary slip, with nothing set on line or subject, a debit to 建物
// counts as 課税仕入10% and a credit to it as 対象外.
TaxClass LineTaxClass(const TAllotNote* note, TaxClass subjectClass, bool balanceSheet) {
    if (note->TaxClassByte())
        return TaxClass(note->TaxClassByte());
    if (const TSlip* slip = note->Slip(); slip && slip->Is<TInventorySlip>())
        return TaxClass::Outside;
    if (balanceSheet && note->DrCr() == dcCreditor)
        return TaxClass::Outside;
    return subjectClass;
}

TaxClass LineTaxClass(const TAllotNote* note) {
    const TAcntSubject* subject = note->OwnerSubject();
    return LineTaxClass(note, subject ? SubjectTaxClass(subject) : TaxClass::Outside,
                        !subject || IsBalanceSheetSubject(subject));
}

namespace {
const std::string& MarkSuffix() {
    static const std::string text = sj("（インボイスなし）");
    return text;
}
const std::string& MarkAlone() {
    static const std::string text = sj("インボイスなし");
    return text;
}
} // namespace

std::string LineClassText(const TAllotNote* note) {
    const TaxClass c = TaxClass(note->TaxClassByte());
    if (!note->NoInvoice())
        return TaxClassText(c);
    return c == TaxClass::None ? MarkAlone() : TaxClassText(c) + MarkSuffix();
}

// Trailing spaces go first; a space byte is never the second byte of a Shift-JIS character, so no
// character is cut. For 課税仕入10%（インボイスなし） the mark is set, the suffix removed and 課税仕入10% parsed;
// an empty text gives None without the mark.
LineClassChoice ParseLineClassText(const std::string& sjis) {
    LineClassChoice out;
    std::string text = sjis;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text == MarkAlone()) {
        out.noInvoice = true;
        return out;
    }
    // Strictly longer: the suffix by itself is not split into an empty class with the mark but
    // goes whole to ParseTaxClass, which refuses it.
    if (text.size() > MarkSuffix().size() &&
        text.compare(text.size() - MarkSuffix().size(), MarkSuffix().size(), MarkSuffix()) == 0) {
        out.noInvoice = true;
        text.resize(text.size() - MarkSuffix().size());
    }
    out.cls = ParseTaxClass(text);
    return out;
}

const std::vector<std::string>& LineClassTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 1; i < kTaxClassCount; ++i)
            t.push_back(TaxClassText(TaxClass(i)));
        // Completion offers the mark for the two taxable purchases only, though the parser takes
        // it after every spelling.
        t.push_back(TaxClassText(TaxClass::Purchase10) + MarkSuffix());
        t.push_back(TaxClassText(TaxClass::Purchase8) + MarkSuffix());
        t.push_back(MarkAlone());
        return t;
    }();
    return texts;
}

TaxClass DefaultLineClass(const TAcntSubject* subject, TDrCr side) {
    if (!subject)
        return TaxClass::None;
    // Repeats the balance-sheet rule of LineTaxClass, since only a side and no note is known here;
    // the two must agree.
    if (side == dcCreditor && IsBalanceSheetSubject(subject))
        return TaxClass::Outside;
    return SubjectTaxClass(subject);
}

// Unlike the class walk, this one does not stop at the ledger; it ends at the first owner that is
// not a subject.
int SubjectKubun(const TAcntSubject* subject) {
    for (const TComponent* p = subject; p; p = p->Owner()) {
        const auto* s = As<TAcntSubject>(p);
        if (!s)
            break;
        if (s->OwnKubun())
            return s->OwnKubun();
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TVatSettings

const ClassInfo& TVatSettings::StaticClass() {
    static const ClassInfo info = [] {
        using V = TVatSettings;
        ClassInfo c{"TVatSettings", &TPersistent::StaticClass()};
        c.mayOwn = false;
        // Keeps an integer out of the stream while it is 0; the flag is meant for integers, so the
        // date and money properties go without it.
        auto skipped = [](PropInfo p) {
            p.skipWhenZero = true;
            return p;
        };
        c.ownProps = {
            skipped(MakeProp<&V::StatusValue, &V::SetStatusValue>("Status", PropKind::Integer)),
            skipped(MakeProp<&V::MethodValue, &V::SetMethodValue>("Method", PropKind::Integer)),
            skipped(MakeProp<&V::Kubun, &V::SetKubun>("Kubun", PropKind::Integer)),
            skipped(MakeProp<&V::KaniFiled, &V::SetKaniFiled>("KaniFiled", PropKind::Integer)),
            MakeProp<&V::Registered, &V::SetRegistered>("Registered", PropKind::Date),
            MakeProp<&V::Interim, &V::SetInterim>("Interim", PropKind::Money),
            MakeProp<&V::InterimLocal, &V::SetInterimLocal>("InterimLocal", PropKind::Money),
        };
        return c;
    }();
    return info;
}

// Checks before storing, so a refused value leaves the old one in place and Status() casts only
// values that VatStatus has.
void TVatSettings::SetStatusValue(int32_t v) {
    if (v < 0 || v > 2)
        throw ERangeError(sj("消費税の事業者区分が正しくありません：") + std::to_string(v));
    status_ = v;
}

void TVatSettings::SetMethodValue(int32_t v) {
    if (v < 0 || v > 4)
        throw ERangeError(sj("消費税の計算方式が正しくありません：") + std::to_string(v));
    method_ = v;
}

// 0 passes too, as the value new settings start with.
void TVatSettings::SetKubun(int32_t k) {
    if (k < 0 || k > 6)
        throw ERangeError(sj("事業区分は1から6までです：") + std::to_string(k));
    kubun_ = k;
}

// Compares with a fresh object, so settings that differ only in a field missing from operator==
// would look empty. A new field belongs there, in CopyFrom and in the property table.
bool TVatSettings::Empty() const {
    return *this == TVatSettings();
}

void TVatSettings::CopyFrom(const TVatSettings& s) {
    status_ = s.status_;
    method_ = s.method_;
    kubun_ = s.kubun_;
    kaniFiled_ = s.kaniFiled_;
    registered_ = s.registered_;
    interim_ = s.interim_;
    interimLocal_ = s.interimLocal_;
}

bool TVatSettings::operator==(const TVatSettings& o) const {
    return status_ == o.status_ && method_ == o.method_ && kubun_ == o.kubun_ &&
           kaniFiled_ == o.kaniFiled_ && registered_ == o.registered_ && interim_ == o.interim_ &&
           interimLocal_ == o.interimLocal_;
}

} // namespace zf
