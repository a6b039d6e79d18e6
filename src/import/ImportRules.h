#pragma once
// The rules that turn a statement's description into the counter subject of its slip, and the
// memory of the subjects past imports chose. Texts are Shift-JIS.

#include "model/AcntCls.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zf {

// "The description contains `pattern` → `subject`, `summary` (empty: the description itself),
// `partner` (the 取引先; empty: none)".
struct ImportRule {
    std::string pattern, subject, summary, partner;
    bool operator==(const ImportRule&) const = default;
};

class EImportRulesError : public Exception {
    using Exception::Exception;
};

// TSV lines "pattern<TAB>subject[<TAB>summary[<TAB>partner]]"; blank lines and lines starting
// with "#" are skipped. Throws EImportRulesError naming the line of a rule without pattern or
// subject. The text is Shift-JIS; RulesFileText takes a file's bytes in UTF-8 or CP932.
std::vector<ImportRule> ParseRules(std::string_view sjisTsv);
std::string RulesFileText(std::string_view bytes);
std::string RulesTsv(const std::vector<ImportRule>& rules);

// The book's rules; empty when it has none.
std::vector<ImportRule> BookRules(const TAccountBook* book);
void SetBookRules(TAccountBook* book, const std::vector<ImportRule>& rules);

// Empty, or the refusal of the first rule whose subject the book's ledger does not have.
std::string CheckRuleSubjects(const TAccountBook* book, const std::vector<ImportRule>& rules);

// The first rule whose pattern the description contains, compared in TextKey form.
class RuleMatcher {
public:
    explicit RuleMatcher(const std::vector<ImportRule>& rules);
    // The index of the rule, or -1. `descriptionKey` is TextKey of the description (UTF-8).
    int Match(const std::string& descriptionKey) const;

private:
    std::vector<std::string> keys_;
};

// The subject each description key was last imported with.
using ImportMemory = std::unordered_map<std::string, std::string>; // key (UTF-8) → subject
ImportMemory BookImportMemory(const TAccountBook* book);
void SetBookImportMemory(TAccountBook* book, const ImportMemory& memory);

} // namespace zf
