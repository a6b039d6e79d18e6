#pragma once
// A statement's rows as the slips they would become: the counter subject and summary from the
// rules or the memory of past imports, rows already in the book marked duplicate, and the
// statement's last balance against the book's. Nothing of the book changes until StoreImport.
// Texts are Shift-JIS.

#include "import/ImportRules.h"
#include "import/Statement.h"

#include <optional>
#include <string>
#include <vector>

namespace zf {

enum class RowState { New, Duplicate, Unreadable, NoSubject };
// Where a row's counter subject came from.
enum class ChoiceSource { None, Rule, Memory, User };

struct ImportRow {
    StatementEntry source;
    std::string subject;             // the counter subject's name; empty: none chosen
    TAcntSubject* counter = nullptr; // the subject of that name; null: none, or not the book's
    std::string summary;
    std::string partner; // the 取引先, from a rule
    ChoiceSource from = ChoiceSource::None;
    int rule = -1;            // the matching rule's index when from == Rule
    bool duplicate = false;   // an equal slip is in the book
    bool storeAnyway = false; // the user's yes to storing a duplicate
    std::string problem;      // why a readable row cannot be stored (outside the year, …)

    RowState State() const;
    bool Accepted() const { return State() == RowState::New; }
};

struct BalanceCheck {
    int row = 0; // the row whose balance is compared
    TDateTime date = 0;
    Currency statement, book; // the book's once the accepted rows are stored
    Currency Difference() const { return statement - book; }
};

struct ImportPreview {
    TAcntSubject* account = nullptr;
    std::vector<ImportRule> rules;
    std::vector<ImportRow> rows;
    std::optional<BalanceCheck> balance;

    int Count(RowState state) const;
};

// The rows of the statement for the account subject (普通預金, a card's 未払金). The book is only
// read.
ImportPreview BuildImportPreview(const TAccountBook* book, const Statement& statement,
                                 TAcntSubject* account, std::vector<ImportRule> rules);

// After a change of the rules: every row whose subject the user did not choose takes the rules'
// (or the memory's) choice again; the balance is worked out again.
void ReapplyRules(const TAccountBook* book, ImportPreview& preview);
// The user's choice for a row (an empty subject clears it); the balance follows.
void ChooseRow(const TAccountBook* book, ImportPreview& preview, size_t row,
               const std::string& subject, const std::string& summary);
void SetStoreAnyway(const TAccountBook* book, ImportPreview& preview, size_t row, bool store);

// The rule a row's choice makes: its description as the pattern, its subject, and its summary when
// it is not the description. Appended after the existing rules by the caller.
ImportRule RuleFromRow(const ImportRow& row);

// Stores the accepted rows as one change (edit/ImportSlips) and remembers their subjects for the
// next import. Answers the import number (0: no row was accepted, nothing changed). Throws, with
// nothing changed, when the change is refused.
struct StoredRows {
    int32_t importNo = 0;
    int count = 0;
};
StoredRows StoreImport(TAccountBook* book, const ImportPreview& preview);

} // namespace zf
