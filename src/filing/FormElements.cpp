/*
 * Builds the tree of the form's elements from a tab-separated table compiled into the program and
 * answers lookups by path or by parent and code. The table is parsed on the first lookup and kept
 * for the life of the program. Elements refer to one another by their index in one vector, which
 * is also what the lookups return, with -1 for not found. Rows must list a parent before its
 * children, because the parent is looked up while its child is read.
 */
#include "filing/FormElements.h"

#include <charconv>
#include <stdexcept>
#include <unordered_map>

namespace zf::filing {

namespace {

// A string literal lives as long as the program, so the views cut from it while parsing stay
// valid.
constexpr std::string_view kTable =
#include "filing/Koa210Elements.inc"
    ;

std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    // The step at i == s.size() stores the last piece. Empty pieces are kept, so columns hold
    // their positions: n separators give n + 1 pieces.
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int64_t Number(std::string_view s) {
    int64_t v = 0;
    // Stops at the first character that is no digit, so "30)" reads as 30; a text without a
    // leading number leaves 0.
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// The value of "key=value" among the restriction's facets; empty when absent.
std::string_view Facet(const std::vector<std::string_view>& facets, std::string_view key) {
    for (std::string_view f : facets) {
        f = Trim(f);
        // The '=' must follow the key directly, so a longer key that merely begins with this one
        // does not match.
        if (f.size() > key.size() && f.substr(0, key.size()) == key && f[key.size()] == '=')
            return f.substr(key.size() + 1);
    }
    return {};
}

// Chooses the kind by how the restriction begins and then reads the limits that kind has. A
// restriction no prefix matches becomes a Code, so a new type in the table needs its own branch
// here.
void Classify(FormElement& e, std::string_view restriction) {
    const std::vector<std::string_view> facets = Split(restriction, ';');
    if (std::string_view l = Facet(facets, "maxLength"); !l.empty())
        e.maxLength = int(Number(l));
    if (restriction == "children") {
        e.kind = ValueKind::Group;
    } else if (restriction.substr(0, 7) == "gen:str") {
        e.kind = ValueKind::Text;
    } else if (restriction.substr(0, 13) == "gen:in-string") {
        e.kind = ValueKind::AnyText;
        // "...no charset pattern); maxLength=30": the facet follows the parenthesis.
        const size_t at = restriction.find("maxLength=");
        if (at != std::string_view::npos)
            e.maxLength = int(Number(restriction.substr(at + 10)));
    } else if (restriction.substr(0, 8) == "xsd:long") {
        e.kind = ValueKind::Amount;
    } else if (restriction.substr(0, 22) == "xsd:nonNegativeInteger") {
        e.kind = ValueKind::Integer;
        const std::string_view lo = Facet(facets, "minInclusive");
        const std::string_view hi = Facet(facets, "maxInclusive");
        // Without minInclusive the lower limit is 0, the least the type allows.
        e.min = lo.empty() ? 0 : Number(lo);
        if (!hi.empty()) {
            e.max = Number(hi);
        } else {
            // "pattern=\d?\d?\d?\d": as many digits as the pattern has.
            int digits = 0;
            for (std::string_view f : facets) {
                f = Trim(f);
                if (f.substr(0, 9) == "pattern=\\")
                    for (char c : f)
                        digits += c == 'd';
            }
            // Ten to the number of digits, less one: four digits give 10000 and then 9999.
            e.max = 1;
            for (int i = 0; i < digits; ++i)
                e.max *= 10;
            --e.max;
        }
    } else if (restriction.substr(0, 11) == "xsd:decimal") {
        e.kind = ValueKind::Decimal;
        // The longest pattern names the digits: "[-]?\d?\d?\d?[.]\d\d".
        for (std::string_view f : facets) {
            f = Trim(f);
            if (f.substr(0, 8) != "pattern=" || f.find("\\d") == std::string_view::npos)
                continue;
            // Digits are counted on each side of the point: the pattern above has three before it
            // and two after. Without a point all of them count as integer digits. The maxima are
            // taken separately, so the two counts may come from different patterns.
            const size_t point = f.find("[.]");
            const std::string_view before = f.substr(0, point);
            const std::string_view after =
                point == std::string_view::npos ? std::string_view() : f.substr(point);
            int b = 0, a = 0;
            for (size_t i = 0; i + 1 < before.size(); ++i)
                b += before[i] == '\\' && before[i + 1] == 'd';
            for (size_t i = 0; i + 1 < after.size(); ++i)
                a += after[i] == '\\' && after[i + 1] == 'd';
            e.intDigits = std::max(e.intDigits, b);
            e.fracDigits = std::max(e.fracDigits, a);
        }
    } else if (restriction.substr(0, 14) == "empty element,") {
        e.kind = ValueKind::Ref;
        // The name runs from behind "IDREF=" to the next blank, or to the end of the restriction
        // when none follows. The row has to contain "IDREF=".
        const size_t at = restriction.find("IDREF=");
        const size_t end = restriction.find(' ', at);
        e.idref = std::string(restriction.substr(at + 6, end - at - 6));
    } else if (restriction.substr(0, 6) == "parts:") {
        e.parts = std::string(Trim(restriction.substr(6)));
        // A parts list that begins with tel1 is a telephone number; any other is taken as a date.
        e.kind = e.parts.substr(0, 4) == "tel1" ? ValueKind::Phone : ValueKind::Date;
    } else {
        e.kind = ValueKind::Code;
    }
}

// The value in byPath is the element's position in elements, so neither may be reordered alone.
struct Table {
    std::vector<FormElement> elements;
    std::unordered_map<std::string, int> byPath;
};

const Table& TheTable() {
    // The language runs this initialiser once, even with several threads calling. If it throws,
    // the table stays unbuilt and the next call tries again.
    static const Table table = [] {
        Table t;
        std::vector<std::string_view> lines = Split(kTable, '\n');
        for (size_t i = 1; i < lines.size(); ++i) { // the header first
            std::string_view line = lines[i];
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.empty())
                continue;
            const std::vector<std::string_view> cols = Split(line, '\t');
            if (cols.size() < 7)
                throw std::logic_error("koa210 table: a row without its seven columns");
            FormElement e;
            std::string_view path = cols[0];
            // Paths are kept without the root's prefix, so lookups must leave it off too. The
            // root's own row has no slash and stays "KOA210".
            if (path.substr(0, 7) == "KOA210/")
                path.remove_prefix(7);
            e.path = std::string(path);
            e.code = std::string(cols[1]);
            e.name = std::string(cols[2]);
            e.minOccurs = int(Number(cols[4]));
            // -1 stands for no upper limit, so test for it before comparing a count with
            // maxOccurs.
            e.maxOccurs = cols[5] == "unbounded" ? -1 : int(Number(cols[5]));
            Classify(e, cols[6]);
            const size_t slash = e.path.rfind('/');
            // The root keeps its default parent. A path without a slash hangs directly below the
            // root; at() throws when the parent's row has not been read yet.
            if (e.path != "KOA210") {
                const std::string parentPath =
                    slash == std::string::npos ? "KOA210" : e.path.substr(0, slash);
                e.parent = t.byPath.at(parentPath);
                // The page is the single digit at index 7 of the shortened path: one beginning
                // "KOA210-3" gives 3. Paths below the root must therefore have a digit there.
                e.page = e.path[7] - '0';
            }
            // The index is fixed before the element is appended, and e.path is used before e is
            // moved away. Indices are stored rather than pointers because the vector may relocate
            // its elements as it grows.
            const int index = int(t.elements.size());
            if (e.parent >= 0)
                t.elements[size_t(e.parent)].children.push_back(index);
            t.byPath.emplace(e.path, index);
            t.elements.push_back(std::move(e));
        }
        return t;
    }();
    return table;
}

} // namespace

const std::vector<FormElement>& FormElements() {
    return TheTable().elements;
}

int FindFormElement(std::string_view path) {
    const auto& m = TheTable().byPath;
    auto it = m.find(std::string(path));
    return it == m.end() ? -1 : it->second;
}

int FindChild(int parent, std::string_view code) {
    const std::vector<FormElement>& all = FormElements();
    // The parent must be a valid index, so a -1 from FindFormElement has to be caught before the
    // call. Only direct children are searched, in table order.
    for (int c : all[size_t(parent)].children)
        if (all[size_t(c)].code == code)
            return c;
    return -1;
}

} // namespace zf::filing
