#pragma once
// 定型仕訳: a slip kept to be typed again, as the slip editor's fields hold it (subject names,
// amount texts, summary, partner). Owned by the book after its lists, written only once one is
// kept, so a book without templates keeps its bytes.

#include "model/AcntCls.h"

#include <string>
#include <vector>

namespace zf {

// One line of the grid: the subjects by name, the amount as typed ("-" balances the slip).
class TTemplateLine : public TDataComponent {
    ZF_CLASS(TTemplateLine)
public:
    explicit TTemplateLine(TComponent* owner);
    const std::string& Debit() const { return debit_; }
    void SetDebit(const std::string& s) { debit_ = s; }
    const std::string& Amount() const { return amount_; }
    void SetAmount(const std::string& s) { amount_ = s; }
    const std::string& Credit() const { return credit_; }
    void SetCredit(const std::string& s) { credit_ = s; }

private:
    std::string debit_, amount_, credit_;
};

class TSlipTemplate : public TDataComponent {
    ZF_CLASS(TSlipTemplate)
public:
    explicit TSlipTemplate(TComponent* owner);
    const std::string& TemplateName() const { return templateName_; }
    void SetTemplateName(const std::string& s) { templateName_ = s; }
    const std::string& Summary() const { return summary_; }
    void SetSummary(const std::string& s) { summary_ = s; }
    const std::string& Partner() const { return partner_; }
    void SetPartner(const std::string& s) { partner_ = s; }
    std::vector<const TTemplateLine*> Lines() const;

private:
    std::string templateName_, summary_, partner_;
};

// The book's templates in their order.
std::vector<TSlipTemplate*> SlipTemplates(const TAccountBook* book);
TSlipTemplate* FindSlipTemplate(const TAccountBook* book, const std::string& name);

// Registers the template classes for streaming (part of InitModel).
void InitSlipTemplateModel();

} // namespace zf
