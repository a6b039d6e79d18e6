/*
 * Checks the typed method and 事業区分, computes the return together with a comparison of the methods,
 * and writes both as padded text or tab-separated rows. Nothing reaches standard output until both
 * computations have succeeded, so a refusal leaves it empty. Labels stay Shift-JIS until the
 * printf call, because their padding counts bytes.
 */
#include "VatText.h"

#include "platform/Sjis.h"
#include "report/Vat.h"

#include <cstdio>

namespace zf {

namespace {

// The result is a temporary: its c_str() is valid only to the end of the printf call it is written
// in.
std::string U(const std::string& sjis) {
    return SjisToUtf8(sjis);
}

std::string DateText(TDateTime d) {
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, day);
    return buf;
}

std::string Cell(const std::optional<int64_t>& v) {
    return v ? FormatGrouped(*v) : std::string();
}

// Display columns of UTF-8 text: the double-byte characters of Shift-JIS take two.
size_t Columns(const std::string& sjis) {
    return sjis.size();
}

// Flushing standard output before each warning keeps the two streams in order on a shared
// terminal. A date of 0 prints as "-".
void PrintIssues(const TAccountBook* book) {
    for (const VatClassIssue& issue : VatClassCheck(book)) {
        std::fflush(stdout);
        std::fprintf(stderr, "warning: %s %d %s %s %s %s: %s\n", U(sj("伝票")).c_str(),
                     int(issue.line.slipNo),
                     issue.line.date ? DateText(issue.line.date).c_str() : "-",
                     U(issue.line.subject).c_str(), U(TaxClassText(issue.line.cls)).c_str(),
                     FormatYenGrouped(issue.line.amount).c_str(), U(issue.message).c_str());
    }
}

} // namespace

int PrintVat(const TAccountBook* book, const std::string& method, const std::string& kubun,
             bool tsv) {
    VatOptions options;
    // An empty method keeps the default of VatOptions; a typed name that maps to Unset is refused.
    if (!method.empty()) {
        options.method = VatMethodOfOption(method);
        if (options.method == VatMethod::Unset) {
            std::fprintf(stderr, "zanflor-cli: unknown method %s (2wari, 3wari, kani, honsoku)\n",
                         method.c_str());
            return 2;
        }
    }
    if (!kubun.empty()) {
        // Exactly one character is accepted, so "12" and "7" are refused, while "3" gives '3' -
        // '0' = 3.
        if (kubun.size() != 1 || kubun[0] < '1' || kubun[0] > '6') {
            std::fprintf(stderr, "zanflor-cli: the 事業区分 must be 1 to 6: %s\n", kubun.c_str());
            return 2;
        }
        options.kubun = kubun[0] - '0';
    }
    VatReport rep;
    VatComparison comparison;
    try {
        rep = ComputeVat(book, options);
        comparison = CompareVatMethods(book, options);
    } catch (const EVatRefused& e) {
        std::fprintf(stderr, "zanflor-cli: %s\n", U(e.Message()).c_str());
        return 2;
    }
    PrintIssues(book);
    if (tsv) {
        std::printf("form\tnumber\tcaption\tA (6.24%%)\tB (7.8%%)\tC\n");
        for (const VatRow& r : rep.rows)
            std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", U(r.form).c_str(), U(r.number).c_str(),
                        U(r.caption).c_str(), Cell(r.a).c_str(), Cell(r.b).c_str(),
                        r.text.empty() ? FormatGrouped(r.c).c_str() : r.text.c_str());
        // Fits the six columns of the header: "compare" as the form, the method as the number,
        // three empty cells, the total under C.
        for (const VatMethodTotal& t : comparison.totals)
            std::printf("compare\t%s\t\t\t\t%s\n", U(VatMethodName(t.method)).c_str(),
                        FormatGrouped(t.total).c_str());
        return 0;
    }
    std::printf("%s %d%s %s (%s - %s)\n", U(sj("消費税")).c_str(), rep.year, U(sj("年分")).c_str(),
                U(VatMethodName(rep.method)).c_str(), DateText(rep.from).c_str(),
                DateText(rep.to).c_str());
    for (const std::string& n : rep.notices)
        std::printf("* %s\n", U(n).c_str());
    std::string form;
    for (const VatRow& r : rep.rows) {
        // The heading is printed when the form differs from the row before, so rows of one form
        // must be adjacent to share it.
        if (r.form != form) {
            form = r.form;
            std::printf("%s\n", U(form).c_str());
        }
        std::string label = r.number + " " + r.caption;
        // Shift-JIS bytes equal display columns: the label is padded by its byte count.
        if (Columns(label) < 60)
            label.append(60 - Columns(label), ' ');
        const std::string value = r.text.empty() ? FormatGrouped(r.c) : r.text;
        // Three cells of 13 and two spaces make 41 columns, the width of the single value below,
        // so both kinds of row end alike.
        if (r.a || r.b)
            std::printf("  %s %13s %13s %13s\n", U(label).c_str(), Cell(r.a).c_str(),
                        Cell(r.b).c_str(), value.c_str());
        else
            std::printf("  %s %41s\n", U(label).c_str(), value.c_str());
    }
    if (!comparison.advice.empty())
        std::printf("%s\n", U(comparison.advice).c_str());
    return 0;
}

} // namespace zf
