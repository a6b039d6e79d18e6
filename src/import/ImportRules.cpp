/*
 * Reads and writes import rules as tab-separated lines, matches descriptions against them, and
 * packs the memory of past subjects into the book as text. Rules are held in Shift-JIS, while
 * matching and the memory's keys use UTF-8. A rule's place in its vector is both its priority and
 * what RuleMatcher answers, so a matcher fits only the list it was built from.
 */
#include "import/ImportRules.h"

#include "import/Statement.h"
#include "import/TextKey.h"
#include "platform/Sjis.h"

#include <algorithm>

namespace zf {
namespace {

// Gives at least one part even for an empty text, so ParseRules may read f[0] unchecked; a
// separator at the end gives an empty last part. Splitting Shift-JIS by bytes works because the
// second byte of a character is 0x40 or higher, above tab and line feed.
std::vector<std::string_view> SplitOn(std::string_view s, char c) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = s.find(c);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        s.remove_prefix(at + 1);
    }
}

// With CRLF line ends the CR would otherwise end up in the last field, such as the subject's name.
std::string_view NoCr(std::string_view s) {
    if (!s.empty() && s.back() == '\r')
        s.remove_suffix(1);
    return s;
}

} // namespace

std::vector<ImportRule> ParseRules(std::string_view text) {
    std::vector<ImportRule> rules;
    int lineNo = 0;
    for (std::string_view line : SplitOn(text, '\n')) {
        // Skipped lines count as well, so the error names the line as an editor shows it.
        ++lineNo;
        line = NoCr(line);
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos)
            continue;
        const auto f = SplitOn(line, '\t');
        ImportRule r;
        r.pattern = f[0];
        r.subject = f.size() > 1 ? std::string(f[1]) : std::string();
        r.summary = f.size() > 2 ? std::string(f[2]) : std::string();
        r.partner = f.size() > 3 ? std::string(f[3]) : std::string();
        if (r.pattern.empty() || r.subject.empty() || f.size() > 4)
            throw EImportRulesError(
                sj("規則の") + std::to_string(lineNo) +
                sj("行目は「文字列<TAB>科目[<TAB>摘要[<TAB>取引先]]」ではありません"));
        rules.push_back(std::move(r));
    }
    return rules;
}

std::string RulesFileText(std::string_view bytes) {
    if (DetectEncoding(bytes) == StatementEncoding::Cp932)
        return std::string(bytes);
    // Left in, the mark would become part of the first pattern or hide a # at the start.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return Utf8ToSjis(bytes);
}

std::string RulesTsv(const std::vector<ImportRule>& rules) {
    std::string out;
    for (const ImportRule& r : rules) {
        out += r.pattern + "\t" + r.subject;
        // An empty summary is still written when a partner follows, so that the partner stays the
        // fourth field when ParseRules reads the line back.
        if (!r.summary.empty() || !r.partner.empty())
            out += "\t" + r.summary;
        if (!r.partner.empty())
            out += "\t" + r.partner;
        out += "\n";
    }
    return out;
}

std::vector<ImportRule> BookRules(const TAccountBook* book) {
    try {
        return ParseRules(book->ImportRules());
    } catch (const EImportRulesError&) {
        return {}; // only SetBookRules writes them
    }
}

void SetBookRules(TAccountBook* book, const std::vector<ImportRule>& rules) {
    book->SetImportRules(RulesTsv(rules));
}

std::string CheckRuleSubjects(const TAccountBook* book, const std::vector<ImportRule>& rules) {
    const TAcntLedger* ledger = Ledger(book);
    // Without a ledger the first rule is refused at once. The number shown is the rule's place in
    // the list from 1, not a line of a file.
    for (size_t i = 0; i < rules.size(); ++i)
        if (!ledger || !FindSubject(ledger, rules[i].subject))
            return sj("規則") + std::to_string(i + 1) + sj("の科目「") + rules[i].subject +
                   sj("」が帳簿にありません");
    return {};
}

RuleMatcher::RuleMatcher(const std::vector<ImportRule>& rules) {
    keys_.reserve(rules.size());
    // Empty keys are kept too, so that an index into keys_ is the index of the rule.
    for (const ImportRule& r : rules)
        keys_.push_back(TextKey(SjisToUtf8(r.pattern)));
}

int RuleMatcher::Match(const std::string& key) const {
    // An empty key is passed over because find would meet it in every description. With the keys
    // 電気 and 電気料 in this order, a description holding 電気料 gets index 0, so the narrower rule must
    // stand first.
    for (size_t i = 0; i < keys_.size(); ++i)
        if (!keys_[i].empty() && key.find(keys_[i]) != std::string::npos)
            return int(i);
    return -1;
}

ImportMemory BookImportMemory(const TAccountBook* book) {
    ImportMemory memory;
    if (book->ImportMemory().empty())
        return memory;
    // Kept in the book's Shift-JIS: the keys in UTF-8 again, the subjects' names as the book has
    // them (each line's key converted on its own would cost a conversion per line).
    const std::string utf8 = SjisToUtf8(book->ImportMemory());
    for (std::string_view line : SplitOn(utf8, '\n')) {
        const size_t tab = line.find('\t');
        // Lines without a tab or with an empty key are dropped; of two lines with the same key the
        // later one wins.
        if (tab == std::string_view::npos || tab == 0)
            continue;
        memory[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
    }
    std::unordered_map<std::string, std::string> names; // few subjects for many keys
    for (auto& [key, subject] : memory) {
        // Each distinct subject is converted once: 3,000 keys sharing 40 subjects take 40
        // conversions.
        auto [it, added] = names.try_emplace(subject);
        if (added)
            it->second = Utf8ToSjis(subject);
        subject = it->second;
    }
    return memory;
}

void SetBookImportMemory(TAccountBook* book, const ImportMemory& memory) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, std::string> names;
    for (const auto& [key, subject] : memory) {
        if (key.empty())
            continue;
        auto [it, added] = names.try_emplace(subject);
        if (added)
            it->second = SjisToUtf8(subject);
        entries.emplace_back(key, it->second);
    }
    std::sort(entries.begin(), entries.end()); // the same memory gives the same bytes
    std::string out;
    for (const auto& [key, subject] : entries)
        out += key + "\t" + subject + "\n";
    book->SetImportMemory(Utf8ToSjis(out));
}

} // namespace zf
