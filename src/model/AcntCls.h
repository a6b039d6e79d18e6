#pragma once
// Account subjects and their balances, slips and allot notes, the account book and the subject
// reference lists.

#include "model/DataCmpo.h"
#include "platform/Pool.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zf {

enum TDrCr : uint8_t { dcDebtor = 0, dcCreditor = 1 };
const EnumInfo& DrCrEnum();

class TSlip;
class TAllotNote;
ZF_KIND_BIT(TAllotNote, kAllotNoteKind)
class TAccountBook;
class TFilerTexts;
class TVatSettings;

// The four figures of a subject's line in a trial balance.
struct SubjectFigures {
    Currency opening, debit, credit, balance;
};

class TAcntSubject : public TCollectionModule {
    ZF_CLASS(TAcntSubject)
public:
    explicit TAcntSubject(TComponent* owner);

    const std::string& SubjectName() const { return extra_ ? extra_->subjectName : NoText(); }
    Currency CarriedValue() const { return extra_ ? extra_->carriedValue : Currency(); }
    void SetCarriedValue(Currency v);
    const std::string& Code() const { return extra_ ? extra_->code : NoText(); }
    void SetCode(const std::string& c);
    // 家事按分: the business share in percent (0 to 100), or -1 when the subject has none (and
    // then nothing is written). Published by expense subjects (TAcntLoss) only; the range is
    // checked by the edit command that sets it.
    int32_t BusinessShare() const { return extra_ ? extra_->businessShare : -1; }
    void SetBusinessShare(int32_t percent);
    // The 消費税 class set on this subject or note (a TaxClass of model/TaxClass.h; 0 none)
    // and, for a subject, its 事業区分 (0 none): written only when set.
    uint8_t OwnTaxClass() const;
    void SetOwnTaxClass(uint8_t c);
    const std::string& TaxClassName() const;
    void SetTaxClassName(const std::string& sjis);
    int32_t OwnKubun() const { return extra_ ? extra_->kubun : 0; }
    void SetOwnKubun(int32_t k);

    // The class's side; a note answers its own.
    virtual TDrCr GetDrCr() const;
    virtual Currency Balance() const;
    virtual Currency DebitTotal() const;
    virtual Currency CreditTotal() const;
    // Direct allot notes only, in owned-list order.
    virtual int NoteCount() const;
    virtual TAllotNote* GetNote(int i) const;
    virtual TSlip* FirstSlip() const;
    virtual TDateTime EntryDate() const;
    // Refuses a name already used anywhere in the current book's ledger (this subject included).
    virtual void SetSubjectName(const std::string& name);
    virtual const std::string& Description() const;
    virtual Currency OpeningBalance() const;
    virtual Currency MonthEndBalance(int month) const;
    virtual Currency MonthChange(int month) const;
    virtual Currency MonthDebit(int month) const;
    virtual Currency MonthCredit(int month) const;
    virtual Currency BalanceAt(TDateTime d) const;
    virtual Currency ChangeBetween(TDateTime from, TDateTime to) const;
    virtual Currency DebitBetween(TDateTime from, TDateTime to) const;
    virtual Currency CreditBetween(TDateTime from, TDateTime to) const;

    // OpeningBalance, DebitTotal, CreditTotal and Balance of this subject, and of every subject
    // below it (notes left out) through visit, in post-order: one walk of the notes instead of
    // four for each level above them.
    using FiguresVisit = void (*)(void* context, const TAcntSubject* subject,
                                  const SubjectFigures& figures);
    SubjectFigures WalkFigures(FiguresVisit visit, void* context) const;
    // The walk's figures of this subject and of every subject below it, by subject.
    std::unordered_map<const TAcntSubject*, SubjectFigures> FiguresBelow() const;
    // Whether the four figures are the plain sums of what the subject owns: a class overriding
    // one of them answers false, and WalkFigures asks it for them instead.
    virtual bool PlainFigures() const { return true; }

    // Deletes every slip touching this subject or any subject below it, then the subject.
    void Delete() override;

    // The class-level description, askable without an instance.
    static const std::string& ClassDescription(const ClassInfo& cls);
    static TDrCr ClassDrCr(const ClassInfo& cls);
    // The subject as a note, without a virtual call; null for any other subject.
    inline const TAllotNote* AsNote() const;

    // The owned subjects and notes (foreign components of a damaged file are left out).
    const std::vector<TAcntSubject*>& Children() const;

protected:
    void BeforeDestruction() override;
    // The sign a child's figure takes in this subject's signed sums.
    Currency Signed(const TAcntSubject* child, Currency v) const {
        return child->GetDrCr() == GetDrCr() ? v : -v;
    }

private:
    void RebuildCache() const;
    static const std::string& NoText();
    // Name, code and carried value, and views of the owned list rebuilt when it changes:
    // allocated when a text is set or the subject owns something, so the many notes stay small.
    struct Extra {
        std::string subjectName;
        std::string code;
        Currency carriedValue;
        uint8_t taxClass = 0;
        uint8_t kubun = 0;
        std::vector<TAcntSubject*> children;
        std::vector<TAllotNote*> notes; // empty when every child is a note
        bool allNotes = false;
        int32_t businessShare = -1;
        uint32_t version = ~0u;
    };
    Extra& X() const {
        if (!extra_)
            extra_ = std::make_unique<Extra>();
        return *extra_;
    }
    mutable std::unique_ptr<Extra> extra_;
};

class TAcntProperty : public TAcntSubject {
    ZF_CLASS(TAcntProperty)
public:
    using TAcntSubject::TAcntSubject;
};
class TAcntLoss : public TAcntSubject {
    ZF_CLASS(TAcntLoss)
public:
    using TAcntSubject::TAcntSubject;
};
class TAcntDebt : public TAcntSubject {
    ZF_CLASS(TAcntDebt)
public:
    using TAcntSubject::TAcntSubject;
};
class TAcntCapital : public TAcntSubject {
    ZF_CLASS(TAcntCapital)
public:
    using TAcntSubject::TAcntSubject;
};
class TAcntProfit : public TAcntSubject {
    ZF_CLASS(TAcntProfit)
public:
    using TAcntSubject::TAcntSubject;
};
class TAcntIncome : public TAcntCapital {
    ZF_CLASS(TAcntIncome)
public:
    using TAcntCapital::TAcntCapital;
    // Revenue balance minus expense balance of the current book's ledger.
    Currency Balance() const override;
    bool PlainFigures() const override { return false; }
    virtual TAcntSubject* RevenueSource() const;
    virtual TAcntSubject* ExpenseSource() const;
};
class TAcntPrivateCapital : public TAcntCapital {
    ZF_CLASS(TAcntPrivateCapital)
public:
    using TAcntCapital::TAcntCapital;
};
class TAcntLedger : public TAcntSubject {
    ZF_CLASS(TAcntLedger)
public:
    using TAcntSubject::TAcntSubject;
};

// A debit or credit line of a slip, owned by the subject it is posted to.
class TAllotNote final : public TAcntSubject {
    ZF_CLASS(TAllotNote)
    ZF_POOLED(TAllotNote)
public:
    explicit TAllotNote(TComponent* owner);

    Currency V() const { return v_; }
    void SetV(Currency v) { v_ = v; }
    TDrCr DrCr() const { return TDrCr(derivedByte_ & 1u); }
    void SetDrCr(TDrCr d) { derivedByte_ = uint8_t((derivedByte_ & ~1u) | (d & 1u)); }
    TSlip* Slip() const;
    void SetSlip(TSlip* slip);
    virtual TAcntSubject* OwnerSubject() const;
    // Copies side, amount, 消費税 class and the インボイスなし mark of another note; owner and
    // slip stay.
    void CopyFrom(const TPersistent& source);
    uint8_t TaxClassByte() const { return uint8_t(derivedByte_ >> 2); }
    void SetTaxClassByte(uint8_t c) {
        derivedByte_ = uint8_t((derivedByte_ & 3u) | ((c & 15u) << 2));
    }
    // A 課税仕入 line without the supplier's 適格請求書: 1.
    int32_t NoInvoice() const { return (derivedByte_ >> 1) & 1; }
    void SetNoInvoice(int32_t v) { derivedByte_ = uint8_t((derivedByte_ & ~2u) | (v ? 2u : 0u)); }

    TDrCr GetDrCr() const override { return DrCr(); }
    Currency Balance() const override { return v_; }
    Currency DebitTotal() const override { return DrCr() == dcDebtor ? v_ : Currency(); }
    Currency CreditTotal() const override { return DrCr() == dcCreditor ? v_ : Currency(); }
    int NoteCount() const override { return 0; }
    TAllotNote* GetNote(int) const override { return nullptr; }
    TSlip* FirstSlip() const override { return nullptr; }
    TDateTime EntryDate() const override;
    Currency OpeningBalance() const override { return Currency(); }
    Currency BalanceAt(TDateTime d) const override;
    Currency ChangeBetween(TDateTime from, TDateTime to) const override;
    Currency DebitBetween(TDateTime from, TDateTime to) const override;
    Currency CreditBetween(TDateTime from, TDateTime to) const override;
    void Delete() override { TDataComponent::Delete(); }
    void Loaded() override;

private:
    friend const ClassInfo& TAllotNote_Class();
    // The component's derivedByte_ holds the side (bit 0: TDrCr, debit by default), the
    // インボイスなし mark (bit 1) and the line's 消費税 class (bits 2-5: a TaxClass, None unset).
    Currency v_;
    TDataComponent* slip_ = nullptr;
};

// Asks the memory for what a pass over the slips' notes reads of a note: its class, owner and side
// at its start, its amount among its own fields, which lie in its last 32 bytes. Always
// inlined: a call of a function that only prefetches is dropped as having no effect.
[[gnu::always_inline]] inline void PrefetchNoteFigures(const TDataComponent* note) {
    static_assert(sizeof(TAllotNote) - sizeof(TAcntSubject) <= 32,
                  "a note's own fields no longer fit the 32 bytes asked for");
    __builtin_prefetch(note);
    __builtin_prefetch(reinterpret_cast<const char*>(note) + sizeof(TAllotNote) - 32);
}

inline const TAllotNote* TAcntSubject::AsNote() const {
    return Is<TAllotNote>() ? static_cast<const TAllotNote*>(this) : nullptr;
}

class TSlip : public TDataComponent {
    ZF_CLASS(TSlip)
    ZF_POOLED(TSlip)
public:
    explicit TSlip(TComponent* owner);

    const std::string& Summary() const { return summary_; }
    void SetSummary(const std::string& s) { summary_ = s; }
    TDateTime Date() const { return date_; }
    void SetDate(TDateTime d) { date_ = d; }
    int32_t SlipNo() const { return slipNo_; }
    void SetSlipNo(int32_t n) { slipNo_ = n; }
    // The number of the statement import that stored the slip; 0 (and not written) for a slip
    // typed in.
    int32_t ImportNo() const { return importNo_; }
    void SetImportNo(int32_t n) { importNo_ = n; }
    // 取引先: the other party of the transaction, free text; empty when none was given (and then
    // not written, so a book without partners keeps its bytes).
    const std::string& Partner() const { return partner_ ? *partner_ : NoPartner(); }
    void SetPartner(const std::string& p);
    // When the slip was entered, in seconds since 1 January 2000 (model/CorrectionRecord.h); 0 for
    // a slip of an older version, and then not written.
    int32_t Entered() const { return entered_; }
    void SetEntered(int32_t seconds) { entered_ = seconds; }

    // The notes whose Slip points here, in order of attachment.
    int NoteCount() const { return ReferrerCount(); }
    TAllotNote* GetNote(int i) const;

    virtual void DeleteNotes();
    // Debit notes minus credit notes; 0 when balanced.
    virtual Currency SignedTotal() const;
    // Date and summary, and a fresh copy of every note of the source in the same subjects.
    virtual void CopyFrom(const TPersistent& source);
    void Delete() override;

private:
    std::string summary_;
    TDateTime date_ = 0;
    int32_t slipNo_ = 0;
    int32_t importNo_ = 0;
    int32_t entered_ = 0;
    std::unique_ptr<std::string> partner_; // null for none: most slips of most books
    static const std::string& NoPartner();
};

class TSlipFolder : public TCollectionModule {
    ZF_CLASS(TSlipFolder)
public:
    explicit TSlipFolder(TComponent* owner) : TCollectionModule(owner) {}
    int32_t LastSlipNo() const { return lastSlipNo_; }
    void SetLastSlipNo(int32_t n) { lastSlipNo_ = n; }
    // Numbers the slip LastSlipNo + 1 and appends it; numbers are never reused.
    virtual void InsertSlip(TSlip* slip);
    int SlipCount() const;
    TSlip* GetSlip(int i) const;
    int32_t NextSlipNo() const { return lastSlipNo_ + 1; }

private:
    void RebuildCache() const;
    int32_t lastSlipNo_ = 0;
    mutable std::vector<TSlip*> slips_;
    mutable uint32_t cacheVersion_ = ~0u;
};

class TSubjectRefContainer : public TDataComponent {
    ZF_CLASS(TSubjectRefContainer)
public:
    explicit TSubjectRefContainer(TComponent* owner);
    TAcntSubject* Subject() const;
    virtual void SetSubject(TAcntSubject* s);
    int32_t Row() const { return row_; }
    void SetRow(int32_t r) { row_ = r; }
    int32_t Col() const { return col_; }
    void SetCol(int32_t c) { col_ = c; }

private:
    TDataComponent* subject_ = nullptr;
    int32_t row_ = 0;
    int32_t col_ = 0;
};

class TSubjectRefList : public TCollectionModule {
    ZF_CLASS(TSubjectRefList)
public:
    explicit TSubjectRefList(TComponent* owner) : TCollectionModule(owner) {}
    const std::string& CollectionName() const { return collectionName_; }
    void SetCollectionName(const std::string& n) { collectionName_ = n; }

    virtual void AddByName(const std::string& subjectName);
    virtual void AddReference(TAcntSubject* subject, int col, int row);
    virtual void RemoveReference(TAcntSubject* subject);
    virtual TAcntSubject* SubjectAt(int col, int row) const;
    virtual Currency BalanceTotal() const;
    virtual Currency OpeningTotal() const;
    int EntryCount() const { return ComponentCount(); }
    TSubjectRefContainer* Entry(int i) const;
    TAcntSubject* SubjectOf(int i) const;

private:
    std::string collectionName_;
};
int IndexOfSubject(const TSubjectRefList* list, const TAcntSubject* subject);

class TAccountBook : public TCollectionModule {
    ZF_CLASS(TAccountBook)
public:
    explicit TAccountBook(TComponent* owner);
    // The clock's year until one is set (a book read without its Year warns).
    int32_t Year() const { return year_; }
    void SetYear(int32_t y) {
        year_ = y;
        yearSet_ = true;
    }
    int32_t Period() const { return period_; }
    void SetPeriod(int32_t p) { period_ = p; }
    // The stored value when Period is not 0, else 1 January (31 December) of Year.
    TDateTime StartDate() const;
    void SetStartDate(TDateTime d) { startDate_ = d; }
    TDateTime EndDate() const;
    void SetEndDate(TDateTime d) { endDate_ = d; }
    // The 青色申告特別控除 the user chose for the year (a DeductionChoice of report/Deduction);
    // 0 while none is chosen, and then not written.
    int32_t BlueDeduction() const { return blueDeduction_; }
    void SetBlueDeduction(int32_t choice) { blueDeduction_ = choice; }
    // The 提出日 the filer entered for the form; 0 while none is, and then not written.
    TDateTime SubmitDate() const { return submitDate_; }
    void SetSubmitDate(TDateTime d) { submitDate_ = d; }
    // The filer's header texts (model/FormData.h); never none.
    TFilerTexts* Filer() const { return filer_.get(); }
    void SetFiler(TFilerTexts* source);
    // The year's 消費税 settings (model/TaxClass.h); never none.
    TVatSettings* Vat() const { return vat_.get(); }
    void SetVat(TVatSettings* source);
    // What the import of statements keeps (import/), each written only once set: the rules as
    // TSV lines (pattern, subject, summary, partner), the memory of past imports as TSV lines
    // (description key, subject), the last import's number and what its slips were when stored.
    const std::string& ImportRules() const { return importRules_; }
    void SetImportRules(const std::string& tsv) { importRules_ = tsv; }
    const std::string& ImportMemory() const { return importMemory_; }
    void SetImportMemory(const std::string& tsv) { importMemory_ = tsv; }
    int32_t LastImportNo() const { return lastImportNo_; }
    void SetLastImportNo(int32_t n) { lastImportNo_ = n; }
    const std::string& LastImport() const { return lastImport_; }
    void SetLastImport(const std::string& record) { lastImport_ = record; }
    // The 訂正削除履歴's bytes (model/CorrectionRecord.h); empty, and not written, until something
    // is recorded.
    const std::string& CorrectionRecord() const { return record_; }
    void SetCorrectionRecord(const std::string& bytes) { record_ = bytes; }
    // For the record's appends.
    std::string& RecordBytes() { return record_; }
    void Loaded() override;

protected:
    ~TAccountBook() override;

private:
    std::unique_ptr<TFilerTexts> filer_;
    std::unique_ptr<TVatSettings> vat_;
    int32_t year_ = 0;
    bool yearSet_ = false;
    int32_t period_ = 0;
    int32_t blueDeduction_ = 0;
    int32_t lastImportNo_ = 0;
    std::string importRules_, importMemory_, lastImport_;
    TDateTime submitDate_ = 0;
    std::string record_;
    TDateTime startDate_ = 0;
    TDateTime endDate_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Globals and look-ups

extern TAccountBook* CurrentBook;
extern std::vector<const ClassInfo*>* SubjectClassRegistry;

TAcntLedger* Ledger(const TAccountBook* book);
TSlipFolder* SlipFolder(const TAccountBook* book);
TAcntIncome* IncomeSubject(const TAccountBook* book);
TSubjectRefList* FindRefList(const TAccountBook* book, const std::string& name);

// Depth-first pre-order, the root first; exact bytes; none for an empty name.
TAcntSubject* FindSubject(const TAcntSubject* root, const std::string& name);
TAcntSubject* FindSubjectByCode(const TAcntSubject* root, const std::string& code);
TAcntSubject* AssetRoot(const TAcntSubject* ledger);
TAcntSubject* ExpenseRoot(const TAcntSubject* ledger);
TAcntSubject* LiabilityRoot(const TAcntSubject* ledger);
TAcntSubject* CapitalRoot(const TAcntSubject* ledger);
TAcntSubject* RevenueRoot(const TAcntSubject* ledger);

void RegisterSubjectClass(const ClassInfo* cls);
void RegisterSubjectClasses(std::initializer_list<const ClassInfo*> classes);

// A slip of the class (TSlip when null) without owner, dated today, numbered provisionally,
// with a debit note and a credit note for the subjects given.
// The date a new slip or field of the book proposes: today, brought into the book's period (its
// first or last day when today lies before or after it), so that a book kept after its year
// never proposes a day of another year.
TDateTime DefaultDateIn(const TAccountBook* book, TDateTime today);
TSlip* NewSlip(const ClassInfo* slipClass, TAcntSubject* debit, TAcntSubject* credit,
               Currency amount);

// First and last day of month 1..12 of the current book's year; a month above 12 fails.
TDateTime MonthFirstDay(int month);
TDateTime MonthLastDay(int month);

// Replaces CurrentBook by a new empty book owned by RootModule (the old one is deleted first).
TAccountBook* ReplaceCurrentBook();

// Start-up and shut-down of the framework and the whole model, in their fixed order.
void InitModel();
void DoneModel();

} // namespace zf
