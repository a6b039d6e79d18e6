/*
 * Turns one year's settlement figures into the XML file for e-Tax, or into the reasons why it is
 * not written. WriteKessanXml has Builder make two Node trees, the filer's data (IT) and the form,
 * prunes them, and lets Checker and CrossCheck test the result. Refusals gather in one list, and
 * the trees are serialized only when it is empty. The form points at IT entries by ID, so those
 * IDs are collected before the form is checked. Nodes are written in the order they were added,
 * which must follow the element table. Input texts and messages are Shift-JIS; the tree is UTF-8.
 */
#include "filing/KessanXml.h"

#include "filing/EtaxText.h"
#include "filing/FilerData.h"
#include "filing/FormElements.h"
#include "filing/TaxOffices.h"
#include "platform/Era.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <functional>
#include <set>

namespace zf::filing {

// One row for each year that can be written. A year without a row is refused at the start of
// WriteKessanXml, and the years listed here are named in that refusal.
const std::vector<EtaxVersion>& EtaxVersions() {
    // 令和8年分: KOA210 12.0 (the NTA's list of forms accepted from January 2027). The
    // procedure's version is not confirmed (26.0.0 or 26.0.1); 26.0.0 is that of the same
    // year's 消費税 procedure. IT 1.5 is the newest the IT definition knows.
    static const std::vector<EtaxVersion> versions = {
        {2026, "26.0.0", "12.0", "1.5"},
    };
    return versions;
}

// The pointer leads into the static table, so it stays valid while the program runs; null means
// that the year has no row.
const EtaxVersion* EtaxVersionOf(int year) {
    for (const EtaxVersion& v : EtaxVersions())
        if (v.year == year)
            return &v;
    return nullptr;
}

namespace {

constexpr const char* kShotoku = "http://xml.e-tax.nta.go.jp/XSD/shotoku";
constexpr const char* kGeneral = "http://xml.e-tax.nta.go.jp/XSD/general";
constexpr const char* kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// One XML element. It holds either children or text: Serialize leaves the text out once there are
// children. Attributes and children keep the order in which they were added.
struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string text; // UTF-8
    std::vector<Node> children;
    bool leaf = false; // a value element: written even when it has no children

    // The reference points into the `children` vector. Adding another child to the same parent may
    // move the vector, so finish with one child before adding its next sibling.
    Node& Add(const std::string& n) {
        children.push_back(Node{n, {}, {}, {}, false});
        return children.back();
    }
    // The last child of that name, added when there is none.
    Node& At(const std::string& n) {
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (it->name == n)
                return *it;
        return Add(n);
    }
    // Marks the child as a leaf, so an element with an empty value survives Prune, unlike an empty
    // group.
    Node& Value(const std::string& n, const std::string& v) {
        Node& c = Add(n);
        c.text = v;
        c.leaf = true;
        return c;
    }
    Node& Attr(const std::string& k, const std::string& v) {
        attrs.emplace_back(k, v);
        return *this;
    }
    const Node* Find(const std::string& n) const {
        for (const Node& c : children)
            if (c.name == n)
                return &c;
        return nullptr;
    }
};

// Empty groups left out: a form field the program has nothing for is not written.
void Prune(Node& n) {
    // Children go first, so a group that held nothing but empty groups is empty itself by the time
    // its parent looks at it. A rent row with no payee, item or amounts disappears in this way,
    // together with its inner groups.
    for (Node& c : n.children)
        Prune(c);
    n.children.erase(std::remove_if(n.children.begin(), n.children.end(),
                                    [](const Node& c) {
                                        return !c.leaf && c.children.empty() && c.attrs.empty() &&
                                               c.text.empty();
                                    }),
                     n.children.end());
}

// Works byte by byte, which suits UTF-8 because the bytes of a multi-byte character are never
// equal to these ASCII signs. Quotes are replaced only inside attributes, where they would end the
// value.
std::string Escaped(const std::string& s, bool attr) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attr ? "&quot;" : "\"";
            break;
        // An XML parser turns a bare carriage return into a line feed; the character reference
        // keeps it as it was.
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Writes the element and then its descendants, depth first. The line breaks go only between
// elements; a text stands directly between its tags, so no blanks are added to a value.
void Serialize(const Node& n, std::string& out) {
    out += '<';
    out += n.name;
    for (const auto& [k, v] : n.attrs)
        out += ' ' + k + "=\"" + Escaped(v, true) + '"';
    if (n.children.empty() && n.text.empty()) {
        out += "/>\n";
        return;
    }
    out += '>';
    if (!n.children.empty()) {
        out += '\n';
        for (const Node& c : n.children)
            Serialize(c, out);
    } else {
        out += Escaped(n.text, false);
    }
    out += "</" + n.name + ">\n";
}

std::string Yen(Currency c) {
    // Whole yen as the statements print them: halves to the even neighbour.
    return std::to_string(DivRoundHalfEven(c.units, Currency::kScale));
}

// Gives the era's place in the list, counted from 1: 令和 gives 5. An unknown era gives 0, which
// lies outside the range of 1 to 5 that Checker::Date accepts, so the file is refused.
int EraCode(const std::string& sjisEra) {
    static const char* const kEras[] = {"明治", "大正", "昭和", "平成", "令和"};
    for (int i = 0; i < 5; ++i)
        if (sjisEra == sj(kEras[i]))
            return i + 1;
    return 0;
}

// era/yy/mm/dd parts of `parts` ("era/yy/mm/dd", "era/yy/mm", "mm/dd", "era/yy").
void DateParts(Node& n, TDateTime date, const std::string& parts) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    if (parts.find("era") != std::string::npos) {
        const EraYear e = EraOf(date);
        n.Value("gen:era", std::to_string(EraCode(e.name)));
        n.Value("gen:yy", std::to_string(e.year));
    }
    if (parts.find("mm") != std::string::npos)
        n.Value("gen:mm", std::to_string(m));
    if (parts.find("dd") != std::string::npos)
        n.Value("gen:dd", std::to_string(d));
    n.leaf = true;
}

// The three parts must already be split. Marking the node as a leaf matches DateParts: it is one
// value, though made of children.
void PhoneParts(Node& n, const std::array<std::string, 3>& parts) {
    n.Value("gen:tel1", parts[0]);
    n.Value("gen:tel2", parts[1]);
    n.Value("gen:tel3", parts[2]);
    n.leaf = true;
}

// ---------------------------------------------------------------------------------------------
// The builder of the form's pages

class Builder {
public:
    Builder(const KessanInput& in, std::vector<std::string>& refusals,
            std::vector<std::string>& notes)
        : in_(in), refusals_(refusals), notes_(notes) {}

    Node BuildForm(const EtaxVersion& v, const std::string& creator);
    Node BuildIt(const EtaxVersion& v);

private:
    Node& Page(Node& form, int page);
    void Page1(Node& p);
    void Page2(Node& form);
    void Page3(Node& form);
    void Page4(Node& form);
    void Refuse(const std::string& sjis) { refusals_.push_back(sjis); }

    const KessanInput& in_;
    std::vector<std::string>& refusals_;
    std::vector<std::string>& notes_;
    std::array<int, 4> count_{};

public:
    std::array<int, 4> Count() const { return count_; }
    // IT entries the form's references need; what IT holds is checked against them after.
    std::set<std::string> refs;
};

// Adds one more sheet of the given form page (1 to 4) and numbers it within its kind: the second
// sheet of page 2 gets page="2". The reference holds only until the next sheet is added to the
// form.
Node& Builder::Page(Node& form, int page) {
    Node& p = form.Add("KOA210-" + std::to_string(page));
    p.Attr("page", std::to_string(++count_[size_t(page - 1)]));
    return p;
}

std::string U(const std::string& sjis) {
    return EtaxUtf8(sjis);
}

// A header box on one line (UTF-8, half-width kana made full-width): its lines joined by a
// full-width blank, blank lines left out; empty for a box of blanks.
std::string Joined(const std::string& sjisBox) {
    std::string out;
    for (const std::string& l : BoxLines(sjisBox))
        if (!l.empty())
            out += (out.empty() ? "" : "　") + l;
    return WidenKana(out);
}

// A typed payee "住所\n氏名" or "氏名": the form has the two apart.
void Payee(Node& n, const std::string& group, const std::string& adrCode,
           const std::string& nameCode, const std::string& sjis) {
    const std::vector<std::string> lines = BoxLines(sjis);
    Node& g = n.Add(group);
    if (lines.size() >= 2) {
        std::string name;
        for (size_t i = 1; i < lines.size(); ++i)
            name += (i > 1 ? "　" : "") + lines[i];
        g.Value(adrCode, WidenKana(lines[0]));
        g.Value(nameCode, WidenKana(name));
    } else if (lines.size() == 1) {
        g.Value(nameCode, WidenKana(lines[0]));
    }
}

// For boxes that stay blank when the amount is zero. Totals are written with Value instead, so
// that a zero total still appears.
void AmountIf(Node& n, const std::string& code, Currency c) {
    if (!c.IsZero())
        n.Value(code, Yen(c));
}

// Writes the header, then the profit and loss statement. The header uses two ways: some boxes
// carry their text, others only an IDREF to the entry that BuildIt makes from the same field. The
// conditions for a reference must therefore stay in step with those in BuildIt.
void Builder::Page1(Node& p) {
    const FilerInput& f = in_.filer;
    // A reference has no text or children; the IDREF attribute and the leaf mark keep it through
    // Prune.
    auto ref = [&](Node& n, const std::string& code, const std::string& id) {
        n.Add(code).Attr("IDREF", id).leaf = true;
        refs.insert(id);
    };
    ref(p, "AMA00000", "NENBUN");
    Node& b = p.Add("AMB00000");
    if (const std::string adr = Joined(f.texts[size_t(FilerField::Address)]); !adr.empty())
        b.Value("AMB00010", adr);
    const NameLines name = SplitName(f.texts[size_t(FilerField::FilerName)]);
    Node& nm = b.Add("AMB00020");
    if (!name.kana.empty())
        ref(nm, "AMB00030", "NOZEISHA_NM_KN");
    // The name is referenced without a condition: when it is missing, BuildIt refuses it, and the
    // checker then stays quiet about the reference.
    ref(nm, "AMB00040", "NOZEISHA_NM");
    if (const std::string office = Joined(f.texts[size_t(FilerField::Office)]); !office.empty())
        b.Value("AMB00050", office);
    const std::vector<std::string> phones = BoxLines(f.texts[size_t(FilerField::Phone)]);
    Node& tel = b.Add("AMB00060");
    // The place of the line decides the box: the first line is the home number, the second the
    // office's. A blank first line leaves the home box out and does not move the office number up.
    // Lines past the second are not written here.
    for (size_t i = 0; i < phones.size() && i < 2; ++i) {
        if (phones[i].empty())
            continue;
        if (auto parts = SplitPhone(phones[i]))
            PhoneParts(tel.Add(i == 0 ? "AMB00070" : "AMB00080"), *parts);
        else
            Refuse(sj(i == 0 ? "1ページ目の電話番号（自宅）" : "1ページ目の電話番号（事業所）") +
                   sj("「") + Utf8ToSjis(phones[i]) +
                   sj("」は 市外局番-市内局番-加入者番号 の形ではありません"));
    }
    // Tests the joined text, just as BuildIt does for its entries, so a box of blanks gives
    // neither an entry nor a reference.
    auto given = [&](FilerField field) { return !Joined(f.texts[size_t(field)]).empty(); };
    if (given(FilerField::Trade))
        ref(b, "AMB00090", "SHOKUGYO");
    if (given(FilerField::TradeName))
        ref(b, "AMB00100", "NOZEISHA_YAGO");
    if (const std::string assoc = Joined(f.texts[size_t(FilerField::Association)]); !assoc.empty())
        b.Value("AMB00110", assoc);

    Node& c = p.Add("AMC00000");
    if (given(FilerField::AccountantOffice))
        ref(c, "AMC00010", "DAIRI_ADR");
    if (given(FilerField::AccountantName))
        ref(c, "AMC00020", "DAIRI_NM");
    if (given(FilerField::AccountantPhone))
        ref(c, "AMC00030", "DAIRI_TEL");
    if (!f.submitDate.empty())
        ref(p, "AME00000", "TEISYUTSU_DAY");

    const PLFigures& pl = in_.pl;
    if (!pl.computed)
        return;
    Node& f10 = p.Add("AMF00000").Add("AMF00010");
    Node& period = f10.Add("AMF00020");
    DateParts(period.Add("AMF00030"), EncodeDate(in_.year, 1, 1), "mm/dd");
    DateParts(period.Add("AMF00040"), EncodeDate(in_.year, 12, 31), "mm/dd");
    Node& a = f10.Add("AMF00090");
    // The last argument is the form's line number, used directly as the index into pl.line.
    auto line = [&](Node& n, const char* code, int l) { n.Value(code, Yen(pl.line[size_t(l)])); };
    line(a, "AMF00100", 1);
    Node& cost = a.Add("AMF00110");
    line(cost, "AMF00120", 2);
    line(cost, "AMF00130", 3);
    line(cost, "AMF00140", 4);
    line(cost, "AMF00150", 5);
    line(cost, "AMF00160", 6);
    line(a, "AMF00170", 7);

    // The form's captions of the fixed lines: a row holding a subject of another name is said.
    static const char* const kFixed[] = {
        "租税公課",   "荷造運賃",   "水道光熱費", "旅費交通費", "通信費",     "広告宣伝費",
        "接待交際費", "損害保険料", "修繕費",     "消耗品費",   "減価償却費", "福利厚生費",
        "給料賃金",   "外注工賃",   "利子割引料", "地代家賃",   "貸倒金"};
    // Either name may begin with the other without a note, so 減価償却 on the line for 減価償却費 passes.
    // Any other difference gives a note, not a refusal, since the amount is still written on that
    // line.
    auto fixedName = [&](int l, const PlacedRow& r, const char* caption) {
        const std::string& formName = sj(caption);
        if (r.caption.compare(0, formName.size(), formName) != 0 &&
            formName.compare(0, r.caption.size(), r.caption) != 0)
            notes_.push_back(sj("損益計算書の") + std::to_string(l) + sj("行目（") + formName +
                             sj("）に ") + r.caption + sj(" が置かれています"));
    };
    Node& e = a.Add("AMF00180");
    std::vector<std::pair<int, const PlacedRow*>> expenses;
    for (const PlacedRow& r : pl.expenses0)
        expenses.push_back({8 + r.row, &r});
    for (const PlacedRow& r : pl.expenses1)
        expenses.push_back({17 + r.row, &r});
    // The elements of this group must come in the order of the form's lines, whatever order the
    // rows had in the input.
    std::sort(expenses.begin(), expenses.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [l, r] : expenses) {
        if (l <= 24) {
            fixedName(l, *r, kFixed[l - 8]);
            e.Value("AMF00" + std::to_string(190 + (l - 8) * 10), Yen(r->amount));
        } else if (l <= 30) {
            Node& add = e.Add("AMF00355");
            add.Value("AMF00060", U(r->caption));
            add.Value("AMF00360", Yen(r->amount));
        } else {
            fixedName(l, *r, "雑費");
            e.Value("AMF00370", Yen(r->amount));
        }
    }
    line(e, "AMF00380", 32);
    line(a, "AMF00390", 33);
    Node& prov = a.Add("AMF00400");
    Node& back = prov.Add("AMF00410");
    // Row 0 is the line with a printed caption; the rows after it carry their own names in a
    // repeated group. The printed line has to come first in the input, since the rows are written
    // as they are met.
    for (const PlacedRow& r : pl.reversals) {
        if (r.row == 0) {
            back.Value("AMF00420", Yen(r.amount));
        } else {
            Node& add = back.Add("AMF00425");
            add.Value("AMF00070", U(r.caption));
            add.Value("AMF00430", Yen(r.amount));
        }
    }
    line(back, "AMF00440", 37);
    Node& in = prov.Add("AMF00450");
    // Here two rows have printed captions, 0 and 1; the rest take the repeated group with a name.
    for (const PlacedRow& r : pl.provisions) {
        if (r.row == 0) {
            in.Value("AMF00460", Yen(r.amount));
        } else if (r.row == 1) {
            in.Value("AMF00470", Yen(r.amount));
        } else {
            Node& add = in.Add("AMF00475");
            add.Value("AMF00080", U(r.caption));
            add.Value("AMF00480", Yen(r.amount));
        }
    }
    line(in, "AMF00490", 42);
    line(a, "AMF00500", 43);
    line(a, "AMF00510", 44);
    line(a, "AMF00530", 45);
}

// One typed wage row of AMF01080 or AMF01330.
void WageRow(Node& row, const FormRowValues& r, bool family) {
    std::string name;
    for (const std::string& l : BoxLines(r.payee))
        name += (name.empty() || l.empty() ? "" : "　") + l;
    if (!name.empty())
        row.Value(family ? "AMF01340" : "AMF01090", WidenKana(name));
    if (family && !r.relation.empty())
        row.Value("AMF01350", U(r.relation));
    if (r.age)
        row.Value(family ? "AMF01360" : "AMF01100", std::to_string(r.age));
    if (r.months)
        row.Value(family ? "AMF01370" : "AMF01110", std::to_string(r.months));
    Node& pay = row.Add(family ? "AMF01380" : "AMF01120");
    AmountIf(pay, family ? "AMF01390" : "AMF01130", r.amount);
    AmountIf(pay, family ? "AMF01400" : "AMF01140", r.bonus);
    // The sum of pay and bonus is formed here from the two values just written, and is left out
    // like them when it is zero.
    AmountIf(pay, family ? "AMF01410" : "AMF01150", r.amount + r.bonus);
    AmountIf(row, family ? "AMF01420" : "AMF01160", r.withholding);
}

// Fills the first sheet with everything that occurs once and with the first rows of the tables,
// then adds sheets for the family and rent rows that are left. The sheet `p` must be finished
// before another is added, because adding one may move the earlier ones.
void Builder::Page2(Node& form) {
    const Page2Figures& q = in_.page2;
    Node& p = Page(form, 2);
    if (in_.pl.computed) {
        Node& m = p.Add("AMF00580");
        for (int i = 0; i < 12; ++i) {
            // 1月 AMF00590 {AMF00600, AMF00610}, 2月 AMF00620 {AMF00630, AMF00640}, ...
            const int base = 590 + i * 30;
            // Each month takes three codes, so the base grows by 30: March (i = 2) gives 650, with
            // sales at 660 and purchases at 670. December ends at 940, so the number keeps three
            // digits and the prefix fits.
            Node& month = m.Add("AMF00" + std::to_string(base));
            month.Value("AMF00" + std::to_string(base + 10), Yen(q.sales[size_t(i)]));
            month.Value("AMF00" + std::to_string(base + 20), Yen(q.purchases[size_t(i)]));
        }
        m.Value("AMF00950", Yen(q.household));
        m.Value("AMF00960", Yen(q.miscellaneous));
        Node& t = m.Add("AMF00970");
        t.Value("AMF00980", Yen(q.salesTotal));
        t.Value("AMF00990", Yen(q.purchaseTotal));
        if (q.hasReduced) {
            Node& reduced = m.Add("AMF00993");
            reduced.Value("AMF00995", Yen(q.reducedSales));
            reduced.Value("AMF00997", Yen(q.reducedPurchases));
        }
    }
    // The bad debt block does not depend on the computed statement, and its zeros are written too.
    Node& bd = p.Add("AMF01000");
    bd.Value("AMF01010", Yen(q.badDebtIndividual));
    Node& lump = bd.Add("AMF01020");
    lump.Value("AMF01030", Yen(q.badDebtReceivables));
    lump.Value("AMF01040", Yen(q.badDebtLimit));
    lump.Value("AMF01050", Yen(q.badDebtLumpSum));
    bd.Value("AMF01060", Yen(q.badDebtTotal));

    if (!q.wages.empty()) {
        Node& w = p.Add("AMF01070");
        // Employees past the fourth are added together into one line for the others and do not
        // open further sheets. With six rows, four are written by name and AMF01180 says 2.
        FormRowValues other;
        int others = 0;
        for (size_t i = 0; i < q.wages.size(); ++i) {
            if (i < 4) {
                WageRow(w.Add("AMF01080"), q.wages[i], false);
                continue;
            }
            ++others;
            other.months += q.wages[i].months;
            other.amount = other.amount + q.wages[i].amount;
            other.bonus = other.bonus + q.wages[i].bonus;
            other.withholding = other.withholding + q.wages[i].withholding;
        }
        if (others) {
            Node& o = w.Add("AMF01170");
            o.Value("AMF01180", std::to_string(others));
            if (other.months)
                o.Value("AMF01190", std::to_string(other.months));
            Node& pay = o.Add("AMF01200");
            AmountIf(pay, "AMF01210", other.amount);
            AmountIf(pay, "AMF01220", other.bonus);
            AmountIf(pay, "AMF01230", other.amount + other.bonus);
            AmountIf(o, "AMF01240", other.withholding);
        }
        // The totals are those of the settlement, not a sum of the rows written above.
        Node& t = w.Add("AMF01250");
        if (q.wageMonths)
            t.Value("AMF01260", std::to_string(q.wageMonths));
        Node& pay = t.Add("AMF01270");
        pay.Value("AMF01280", Yen(q.wageAmount));
        pay.Value("AMF01290", Yen(q.wageBonus));
        pay.Value("AMF01300", Yen(q.wageAmount + q.wageBonus));
        t.Value("AMF01310", Yen(q.wageWithholding));
    }
    // Rows past four go onto further pages, summed on the first as 次葉合計.
    std::vector<std::vector<const FormRowValues*>> familyPages;
    // Splits the rows into groups of four, one for each sheet: nine rows give 4, 4 and 1. With no
    // rows there are no groups, and the table is left out. The pointers lead into the input, which
    // does not change during the building.
    for (size_t i = 0; i < q.familyWages.size(); ++i) {
        if (i % 4 == 0)
            familyPages.emplace_back();
        familyPages.back().push_back(&q.familyWages[i]);
    }
    std::vector<std::vector<const FormRowValues*>> rentPages;
    // The same for rent, with two rows to a sheet.
    for (size_t i = 0; i < q.rent.size(); ++i) {
        if (i % 2 == 0)
            rentPages.emplace_back();
        rentPages.back().push_back(&q.rent[i]);
    }
    auto familyTable = [&](Node& page, size_t k) {
        Node& t = page.Add("AMF01320");
        for (const FormRowValues* r : familyPages[k])
            WageRow(t.Add("AMF01330"), *r, true);
        // The carried sum and the totals stand on the first sheet only; further sheets hold
        // nothing but rows.
        if (k != 0)
            return;
        if (familyPages.size() > 1) {
            FormRowValues next;
            // Starts at the fifth row, so it covers what the further sheets show. With nine rows
            // these are rows five to nine; the first four stay out, since they are visible on this
            // sheet.
            for (size_t i = 4; i < q.familyWages.size(); ++i) {
                next.months += q.familyWages[i].months;
                next.amount = next.amount + q.familyWages[i].amount;
                next.bonus = next.bonus + q.familyWages[i].bonus;
                next.withholding = next.withholding + q.familyWages[i].withholding;
            }
            Node& n = t.Add("AMF01421");
            n.Value("AMF01422", "次葉合計");
            if (next.months)
                n.Value("AMF01423", std::to_string(next.months));
            Node& pay = n.Add("AMF01424");
            pay.Value("AMF01425", Yen(next.amount));
            pay.Value("AMF01426", Yen(next.bonus));
            pay.Value("AMF01427", Yen(next.amount + next.bonus));
            n.Value("AMF01428", Yen(next.withholding));
        }
        // The settlement's totals for the whole family table, the further sheets included.
        Node& s = t.Add("AMF01430");
        if (q.familyMonths)
            s.Value("AMF01440", std::to_string(q.familyMonths));
        Node& pay = s.Add("AMF01450");
        pay.Value("AMF01460", Yen(q.familyAmount));
        pay.Value("AMF01470", Yen(q.familyBonus));
        pay.Value("AMF01480", Yen(q.familyAmount + q.familyBonus));
        s.Value("AMF01490", Yen(q.familyWithholding));
    };
    auto rentTable = [&](Node& page, size_t k) {
        for (const FormRowValues* r : rentPages[k]) {
            Node& row = page.Add("AMF02120");
            Payee(row, "AMF02130", "AMF02140", "AMF02150", r->payee);
            if (!r->item.empty())
                row.Value("AMF02160", U(r->item));
            AmountIf(row.Add("AMF02170"), "AMF02200", r->amount);
            AmountIf(row, "AMF02210", r->expense);
        }
    };
    if (!familyPages.empty())
        familyTable(p, 0);
    if (!rentPages.empty())
        rentTable(p, 0);
    if (in_.pl.computed) {
        Node& d = p.Add("AMF01500");
        d.Value("AMF01520", Yen(q.deductionIncome));
        // The block of the deduction chosen: 65万円又は55万円, or the 10万円 of the others.
        const bool large = q.deductionCap >= Currency::FromYen(550000);
        Node& blk = d.Add(large ? "AMF01530" : "AMF01560");
        blk.Value(large ? "AMF01540" : "AMF01570", Yen(q.deduction));
        blk.Value(large ? "AMF01550" : "AMF01580", Yen(q.deduction));
    }
    // Sheet k carries group k of both tables, and the longer table sets the number of sheets. Five
    // family rows and five rent rows make two and three groups: the second sheet holds both, the
    // third only rent. When both tables are empty the loop does not run.
    for (size_t k = 1; k < std::max(familyPages.size(), rentPages.size()); ++k) {
        Node& next = Page(form, 2);
        if (k < familyPages.size())
            familyTable(next, k);
        if (k < rentPages.size())
            rentTable(next, k);
    }
}

// Spreads the schedule, the interest and the fees over as many sheets as the longest of them
// needs. The tables are independent: a sheet may hold interest rows and no schedule.
void Builder::Page3(Node& form) {
    const Page3Figures& d = in_.page3;
    // Rounds up to whole sheets of seven: 7 assets give 13 / 7 = 1, 8 give 14 / 7 = 2, and none
    // gives 0. Interest and fees do the same with two rows to a sheet.
    const size_t schedulePages = (d.schedule.size() + 6) / 7;
    const size_t interestPages = (d.interest.size() + 1) / 2;
    const size_t feePages = (d.fees.size() + 1) / 2;
    // At least one sheet is written, even if the three tables are empty.
    const size_t pages = std::max({size_t(1), schedulePages, interestPages, feePages});
    for (size_t k = 0; k < pages; ++k) {
        Node& p = Page(form, 3);
        // The year and the name are repeated on each sheet of this page, as references to the same
        // IT entries.
        p.Add("AMK00000").Attr("IDREF", "NENBUN").leaf = true;
        Node& nm = p.Add("AML00000");
        // The reading is referenced only when the name box has one, the same condition under which
        // BuildIt writes the entry.
        if (!SplitName(in_.filer.texts[size_t(FilerField::FilerName)]).kana.empty()) {
            nm.Add("AML00010").Attr("IDREF", "NOZEISHA_NM_KN").leaf = true;
            refs.insert("NOZEISHA_NM_KN");
        }
        nm.Add("AML00020").Attr("IDREF", "NOZEISHA_NM").leaf = true;
        if (k < schedulePages) {
            Node& s = p.Add("AMF01590");
            // Sheet k takes the assets from k * 7 on: with nine assets the second sheet holds
            // indexes 7 and 8. The columns below follow the order of the table, so the guarantee
            // stands between the acquisition value and the base value.
            for (size_t i = k * 7; i < std::min(d.schedule.size(), k * 7 + 7); ++i) {
                const ScheduleRow& r = d.schedule[i];
                Node& row = s.Add("AMF01600");
                row.Value("AMF01610", U(r.name));
                if (!r.volume.empty())
                    row.Value("AMF01620", U(r.volume));
                if (r.acquisition != 0)
                    DateParts(row.Add("AMF01630"), r.acquisition, "era/yy/mm");
                row.Value("AMF01640", Yen(r.acValue));
                if (r.guarantee)
                    row.Value("AMF01645", Yen(*r.guarantee));
                row.Value("AMF01650", Yen(r.baseValue));
                if (!r.mode.empty())
                    row.Value("AMF01660", U(r.mode));
                if (r.durable)
                    row.Value("AMF01670", std::to_string(r.durable));
                // The rate has a group of its own around the value; without a rate the group is
                // not made.
                if (!r.rate.empty())
                    row.Add("AMF01680").Value("AMF01690", U(r.rate));
                if (r.term)
                    row.Value("AMF01720", std::to_string(r.term));
                row.Value("AMF01730", Yen(r.ordinary));
                row.Value("AMF01740", Yen(r.special));
                row.Value("AMF01750", Yen(r.total));
                row.Value("AMF01760", std::to_string(r.occRatio));
                row.Value("AMF01770", Yen(r.expense));
                row.Value("AMF01780", Yen(r.endValue));
                if (!r.summary.empty())
                    row.Value("AMF01790", U(r.summary));
            }
            if (k == 0) {
                // Only when there is a second sheet: the sum of the assets from the eighth on,
                // which the first sheet does not show.
                if (schedulePages > 1) {
                    Currency o, sp, t, e, end;
                    for (size_t i = 7; i < d.schedule.size(); ++i) {
                        o = o + d.schedule[i].ordinary;
                        sp = sp + d.schedule[i].special;
                        t = t + d.schedule[i].total;
                        e = e + d.schedule[i].expense;
                        end = end + d.schedule[i].endValue;
                    }
                    Node& n = s.Add("AMF01791");
                    n.Value("AMF01792", "次葉合計");
                    n.Value("AMF01793", Yen(o));
                    n.Value("AMF01794", Yen(sp));
                    n.Value("AMF01795", Yen(t));
                    n.Value("AMF01796", Yen(e));
                    n.Value("AMF01797", Yen(end));
                }
                // The totals of the whole schedule stand on its first sheet. CrossCheck reads
                // AMF01840 there and compares it with the depreciation on page 1.
                Node& t = s.Add("AMF01800");
                t.Value("AMF01810", Yen(d.ordinary));
                t.Value("AMF01820", Yen(d.special));
                t.Value("AMF01830", Yen(d.total));
                t.Value("AMF01840", Yen(d.expense));
                t.Value("AMF01850", Yen(d.endValue));
            }
        }
        // Sheet k takes rows k * 2 and k * 2 + 1; when the table has ended earlier, the loop does
        // not run.
        for (size_t i = k * 2; i < std::min(d.interest.size(), k * 2 + 2); ++i) {
            const FormRowValues& r = d.interest[i];
            Node& row = p.Add("AMF01870");
            Payee(row, "AMF01880", "AMF01890", "AMF01900", r.payee);
            AmountIf(row, "AMF01910", r.debt);
            AmountIf(row, "AMF01920", r.amount);
            AmountIf(row, "AMF01930", r.expense);
        }
        for (size_t i = k * 2; i < std::min(d.fees.size(), k * 2 + 2); ++i) {
            const FormRowValues& r = d.fees[i];
            Node& row = p.Add("AMF02040");
            Payee(row, "AMF02050", "AMF02060", "AMF02070", r.payee);
            AmountIf(row, "AMF02080", r.amount);
            AmountIf(row, "AMF02090", r.expense);
            AmountIf(row, "AMF02100", r.withholding);
        }
        const std::string& circumstances = in_.filer.circumstances;
        if (k == 0 && !circumstances.empty())
            p.Value("AMF02110", U(circumstances));
    }
    refs.insert("NENBUN");
    refs.insert("NOZEISHA_NM");
}

// Writes the balance sheet. On either side the printed rows go into an opening and a closing
// column, while rows with typed names are collected apart and written as groups of name, opening
// and closing amount. Rows without a box on the form are refused rather than dropped, since their
// amounts are in the totals.
void Builder::Page4(Node& form) {
    const Page4Figures& b = in_.page4;
    std::vector<const PlacedRow*> leftAdded, rightAdded1, rightAdded2;
    Node& p = Page(form, 4);
    Node& g = p.Add("AMG00000");
    DateParts(g.Add("AMG00010"), EncodeDate(in_.year, 12, 31), "era/yy/mm/dd");
    Node& assets = g.Add("AMG00020");
    // The two columns are filled side by side from one loop over the rows. They are held apart
    // until the groups of added rows are in `assets`, because the form wants those before both
    // columns.
    Node opening{"AMG00040", {}, {}, {}, false}, closing{"AMG00240", {}, {}, {}, false};
    DateParts(opening.Add("AMG00050"), EncodeDate(in_.year, 1, 1), "mm/dd");
    DateParts(closing.Add("AMG00250"), EncodeDate(in_.year, 12, 31), "mm/dd");
    auto code = [](int n) {
        char c[16];
        std::snprintf(c, sizeof c, "AMG%05d", n);
        return std::string(c);
    };
    const std::string leftTable = sj("貸借対照表の資産の部");
    const std::string rightTable = sj("貸借対照表の負債・資本の部");
    auto noPlace = [&](const std::string& table, const PlacedRow& r, const char* what) {
        Refuse(table + sj("の ") + r.caption + sj("：") + sj(what));
    };
    for (const PlacedRow& r : b.assets) {
        // The codes of both columns grow by ten with the row: row 3 gives AMG00080 for the opening
        // and AMG00280 for the closing amount. Rows 17 to 23 have no printed caption and wait in
        // leftAdded.
        if (r.row >= 1 && r.row <= 16) {
            opening.Value(code(60 + (r.row - 1) * 10), Yen(r.opening));
            closing.Value(code(260 + (r.row - 1) * 10), Yen(r.amount));
        } else if (r.row >= 17 && r.row <= 23) {
            leftAdded.push_back(&r);
        } else if (r.row == 24) {
            // The form has only a closing box for row 24, so an opening balance there would be
            // lost; it is refused instead.
            if (!r.opening.IsZero())
                noPlace(leftTable, r,
                        "用紙の期首には事業主貸の欄がありません（期首の残高が 0 "
                        "でありません）");
            closing.Value("AMG00430", Yen(r.amount));
        } else {
            noPlace(leftTable, r, "用紙に記入欄のない行に置かれています");
        }
    }
    // Added after the loop, because the total follows the rows in its column.
    opening.Value("AMG00230", Yen(b.leftOpening));
    closing.Value("AMG00440", Yen(b.leftClosing));
    // Writes at most `limit` rows beginning at `from`, one group for each. It does nothing when
    // `from` lies past the end, so the further sheets can call it for a side that has run out of
    // rows.
    auto addedRows = [&](Node& parent, const std::vector<const PlacedRow*>& rows, size_t from,
                         size_t limit, const char* group, int name, int open, int close) {
        for (size_t i = from; i < std::min(rows.size(), from + limit); ++i) {
            Node& a = parent.Add(group);
            a.Value(code(name), U(rows[i]->caption));
            a.Value(code(open), Yen(rows[i]->opening));
            a.Value(code(close), Yen(rows[i]->amount));
        }
    };
    addedRows(assets, leftAdded, 0, 5, "AMG00025", 30, 220, 420);
    assets.children.push_back(std::move(opening));
    assets.children.push_back(std::move(closing));

    Node& right = g.Add("AMG00450");
    Node ropen{"AMG00490", {}, {}, {}, false}, rclose{"AMG00620", {}, {}, {}, false};
    DateParts(ropen.Add("AMG00500"), EncodeDate(in_.year, 1, 1), "mm/dd");
    DateParts(rclose.Add("AMG00630"), EncodeDate(in_.year, 12, 31), "mm/dd");
    for (const PlacedRow& r : b.debts) {
        // Rows 1 to 6 again step by ten: row 6 gives AMG00560 and AMG00690. Rows 7 to 13 and 15 to
        // 21 are two separate sets of added rows with different codes, divided by the printed row
        // 14.
        if (r.row >= 1 && r.row <= 6) {
            ropen.Value(code(510 + (r.row - 1) * 10), Yen(r.opening));
            rclose.Value(code(640 + (r.row - 1) * 10), Yen(r.amount));
        } else if (r.row >= 7 && r.row <= 13) {
            rightAdded1.push_back(&r);
        } else if (r.row == 14) {
            ropen.Value("AMG00580", Yen(r.opening));
            rclose.Value("AMG00710", Yen(r.amount));
        } else if (r.row >= 15 && r.row <= 21) {
            rightAdded2.push_back(&r);
        } else if (r.row == 22) {
            // As with row 24 of the assets: there is no opening box, so a balance there is
            // refused.
            if (!r.opening.IsZero())
                noPlace(rightTable, r,
                        "用紙の期首には事業主借の欄がありません（期首の残高が 0 "
                        "でありません）");
            rclose.Value("AMG00730", Yen(r.amount));
        } else if (r.row == 23) {
            ropen.Value("AMG00600", Yen(r.opening));
            rclose.Value("AMG00740", Yen(r.amount));
        } else {
            noPlace(rightTable, r, "用紙に記入欄のない行に置かれています");
        }
    }
    // The rows were met in row order, and the elements of each column follow the rows.
    ropen.Value("AMG00610", Yen(b.rightOpening));
    // The year's income has a box in the closing column only, just before the total.
    rclose.Value("AMG00750", Yen(b.income));
    rclose.Value("AMG00760", Yen(b.rightClosing));
    Node& subjects = right.Add("AMG00460");
    // The limit of seven takes in the whole of rows 7 to 13, so this set does not go onto further
    // sheets. The second set has room for five here, and the rest follow below.
    addedRows(subjects, rightAdded1, 0, 7, "AMG00465", 470, 570, 700);
    addedRows(subjects, rightAdded2, 0, 5, "AMG00475", 480, 590, 720);
    right.children.push_back(std::move(ropen));
    right.children.push_back(std::move(rclose));

    // Added rows past the form's five go onto further pages of five.
    for (size_t from = 5; from < std::max(leftAdded.size(), rightAdded2.size()); from += 5) {
        // Seven added rows leave two for a second sheet. A sheet is made while either side has
        // rows left; the groups of the side without any stay empty and are pruned. These sheets
        // carry no dates, columns or totals.
        Node& next = Page(form, 4).Add("AMG00000");
        addedRows(next.Add("AMG00020"), leftAdded, from, 5, "AMG00025", 30, 220, 420);
        addedRows(next.Add("AMG00450").Add("AMG00460"), rightAdded2, from, 5, "AMG00475", 480, 590,
                  720);
    }
}

// Adds the pages in the order 1 to 4, which is also the order the checker expects. The id "KOA210"
// is what the catalogue points at. The day of making is the input's `today`, not a new look at the
// clock.
Node Builder::BuildForm(const EtaxVersion& v, const std::string& creator) {
    int y = 0, m = 0, d = 0;
    DecodeDate(in_.today, y, m, d);
    char day[16];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", y, m, d);
    Node form{"KOA210", {}, {}, {}, false};
    form.Attr("VR", v.formVR)
        .Attr("id", "KOA210")
        .Attr("softNM", "Zanflor")
        .Attr("sakuseiNM", creator)
        .Attr("sakuseiDay", day);
    Page1(Page(form, 1));
    Page2(form);
    Page3(form);
    Page4(form);
    return form;
}

// ---------------------------------------------------------------------------------------------
// IT: the filer's data, each element with its ID

Node Builder::BuildIt(const EtaxVersion& v) {
    const FilerInput& f = in_.filer;
    Node it{"IT", {}, {}, {}, false};
    it.Attr("VR", v.itVR).Attr("id", "IT");
    // Element name and ID are the same text, which is also the IDREF used by the form's pages.
    auto entry = [&](const std::string& id) -> Node& { return it.Add(id).Attr("ID", id); };
    auto value = [&](const std::string& id, const std::string& utf8) {
        Node& n = entry(id);
        n.text = utf8;
        n.leaf = true;
    };
    const std::string sept = sj("：");
    auto need = [&](const char* field, const std::string& sjisWhat) {
        Refuse(sj("申告者の") + sj(field) + sept + sjisWhat);
    };

    // Three outcomes: no number entered, a number that the list does not have, or an office whose
    // code and name are written from the list.
    const std::string& office = f.data[size_t(FilerDatum::TaxOffice)];
    const TaxOffice* t = TaxOfficeByCode(SjisToUtf8(office));
    if (office.empty())
        need("税務署", sj("提出先の税務署が入力されていません"));
    else if (!t)
        need("税務署", sj("税務署の番号が一覧にありません"));
    if (t) {
        Node& z = entry("ZEIMUSHO");
        z.Value("gen:zeimusho_CD", t->code);
        z.Value("gen:zeimusho_NM", t->name);
    }
    const std::string& submit = f.submitDate;
    if (!submit.empty()) {
        if (auto date = ParseIsoDate(SjisToUtf8(submit)))
            DateParts(entry("TEISYUTSU_DAY"), *date, "era/yy/mm/dd");
        else
            need("提出日", sj("YYYY-MM-DD の形の日付ではありません"));
    }
    // Full-width digits are brought to half width before the test, so that a number typed in
    // either form passes. Exactly 16 digits are required; blanks or hyphens between them are
    // refused.
    const std::string id = HalfWidthDigits(SjisToUtf8(f.data[size_t(FilerDatum::UserId)]));
    if (id.empty())
        need("利用者識別番号", sj("入力されていません（e-Tax の16桁の番号）"));
    else if (id.size() != 16 || id.find_first_not_of("0123456789") != std::string::npos)
        need("利用者識別番号", sj("16桁の数字ではありません"));
    else
        value("NOZEISHA_ID", id);

    const NameLines name = SplitName(f.texts[size_t(FilerField::FilerName)]);
    if (!name.kana.empty()) {
        // The entry is written even when a character was refused. The refusal already stops the
        // file, and the form's reference to the reading still finds its target.
        std::string kana = WidenKana(name.kana);
        if (std::optional<char32_t> bad = ToKatakana(kana))
            need("フリガナ", Utf8ToSjis(DescribeChar(*bad)) + sj(" はカタカナではありません"));
        value("NOZEISHA_NM_KN", kana);
    }
    // The name is required, as are the address, the tax office and the user number; the reading,
    // the trade name and the postal code may be left out.
    if (name.name.empty())
        need("氏名", sj("入力されていません"));
    else
        value("NOZEISHA_NM", WidenKana(name.name));
    const std::string& zip = f.data[size_t(FilerDatum::PostalCode)];
    // An empty postal code is passed over in silence; one of a wrong form is refused.
    if (!zip.empty()) {
        if (auto parts = SplitPostalCode(SjisToUtf8(zip))) {
            Node& z = entry("NOZEISHA_ZIP");
            z.Value("gen:zip1", (*parts)[0]);
            z.Value("gen:zip2", (*parts)[1]);
        } else {
            need("郵便番号", sj("NNN-NNNN の形ではありません"));
        }
    }
    const std::string adr = Joined(f.texts[size_t(FilerField::Address)]);
    if (adr.empty())
        need("住所", sj("入力されていません"));
    else
        value("NOZEISHA_ADR", adr);
    if (const std::string yago = Joined(f.texts[size_t(FilerField::TradeName)]); !yago.empty())
        value("NOZEISHA_YAGO", yago);
    const std::vector<std::string> phones = BoxLines(f.texts[size_t(FilerField::Phone)]);
    for (const std::string& p : phones)
        if (!p.empty()) {
            // A number that cannot be split gives no entry and no message here; Page1 refuses such
            // a number in the first two lines of the box.
            if (auto parts = SplitPhone(p))
                PhoneParts(entry("NOZEISHA_TEL"), *parts);
            break; // the home number, or the office's when there is none
        }
    const std::string& birthday = f.data[size_t(FilerDatum::Birthday)];
    if (!birthday.empty()) {
        if (auto date = ParseIsoDate(SjisToUtf8(birthday)))
            DateParts(entry("BIRTHDAY"), *date, "era/yy/mm/dd");
        else
            need("生年月日", sj("YYYY-MM-DD の形の日付ではありません"));
    }
    if (const std::string trade = Joined(f.texts[size_t(FilerField::Trade)]); !trade.empty())
        value("SHOKUGYO", trade);
    if (const std::string n = Joined(f.texts[size_t(FilerField::AccountantName)]); !n.empty())
        value("DAIRI_NM", n);
    if (const std::string a = Joined(f.texts[size_t(FilerField::AccountantOffice)]); !a.empty())
        value("DAIRI_ADR", a);
    if (const std::string tel = Joined(f.texts[size_t(FilerField::AccountantPhone)]);
        !tel.empty()) {
        // The header refers to this entry whenever the box is filled, so a number that cannot be
        // split is refused here and not left out quietly.
        if (auto parts = SplitPhone(tel))
            PhoneParts(entry("DAIRI_TEL"), *parts);
        else
            need("依頼税理士等の電話番号", sj("市外局番-市内局番-加入者番号 の形ではありません"));
    }
    Node& proc = entry("TETSUZUKI");
    proc.Value("procedure_CD", "RKO0010");
    proc.Value("procedure_NM", "所得税及び復興特別所得税申告");
    // The tax year as era and year only: 2026 gives era 5 and year 8. Pages 1 and 3 refer to it.
    DateParts(entry("NENBUN"), EncodeDate(in_.year, 12, 31), "era/yy");
    return it;
}

// ---------------------------------------------------------------------------------------------
// The checks of what is written

std::string PageLabel(int page, int nth) {
    // The sheet number is named only from the second sheet on: "2ページ目", then "2ページ目（2枚目）".
    std::string s = std::to_string(page) + sj("ページ目");
    if (nth > 1)
        s += sj("（") + std::to_string(nth) + sj("枚目）");
    return s;
}

// With min 0 an empty text passes; the decimal check uses this for a missing part. Signs, blanks
// and full-width digits fail.
bool Digits(const std::string& s, size_t min, size_t max) {
    return s.size() >= min && s.size() <= max &&
           s.find_first_not_of("0123456789") == std::string::npos;
}

// Follows the tree and the element table together and adds a message for each difference found. It
// keeps references to the IDs and the error list, so both must outlive it, and the IDs must be
// complete before Element is called.
class Checker {
public:
    // A reference to an entry that IT lacks because the filer's datum was refused already is
    // not said again when `quietRefs`.
    Checker(const std::set<std::string>& ids, std::vector<std::string>& errors, bool quietRefs)
        : ids_(ids), errors_(errors), quietRefs_(quietRefs) {}

    // `index` is the table entry that belongs to `n`; the caller has matched the two by name. The
    // kind decides the check, and a group calls this method again for its children. `page` only
    // serves to begin the messages.
    void Element(const Node& n, int index, const std::string& page) {
        const FormElement& e = FormElements()[size_t(index)];
        auto fail = [&](const std::string& what) {
            errors_.push_back(page + sj("の「") + Utf8ToSjis(e.name) + sj("」(") + e.code +
                              sj(")：") + what);
        };
        switch (e.kind) {
        case ValueKind::Group: {
            int last = -1;
            std::vector<int> counts(e.children.size(), 0);
            for (const Node& c : n.children) {
                // Looked up below this parent, so a code known elsewhere on the form is still
                // reported here. Such an element is not entered further, as there is no table
                // entry to compare it with.
                const int ci = FindChild(index, c.name);
                if (ci < 0) {
                    fail(sj("様式にない項目 ") + c.name + sj(" です"));
                    continue;
                }
                const int pos =
                    int(std::find(e.children.begin(), e.children.end(), ci) - e.children.begin());
                // Equal positions are allowed, since a repeated element keeps its place. Positions
                // 0, 2, 1 give one message, at the last of them.
                if (pos < last)
                    fail(c.name + sj(" の順序が様式と違います"));
                last = pos;
                const FormElement& ce = FormElements()[size_t(ci)];
                if (ce.maxOccurs >= 0 && ++counts[size_t(pos)] > ce.maxOccurs)
                    errors_.push_back(page + sj("の「") + Utf8ToSjis(ce.name) +
                                      sj("」：様式の行数 ") + std::to_string(ce.maxOccurs) +
                                      sj(" を超えています"));
                Element(c, ci, page);
            }
            for (size_t k = 0; k < e.children.size(); ++k) {
                const FormElement& ce = FormElements()[size_t(e.children[k])];
                // Comes after the loop, when the counts are complete. Prune has removed the empty
                // groups before, so a required group without content is reported as missing.
                if (counts[k] < ce.minOccurs)
                    fail(ce.code + sj(" がありません"));
            }
            break;
        }
        case ValueKind::Text:
        case ValueKind::AnyText:
            Text(n.text, e.maxLength, fail);
            break;
        case ValueKind::Amount: {
            // One leading minus is taken off before the digits are counted: "-500" passes, "-"
            // alone fails, and so does an empty text.
            const std::string digits =
                !n.text.empty() && n.text[0] == '-' ? n.text.substr(1) : n.text;
            if (!Digits(digits, 1, 15))
                fail(sj("金額 ") + n.text + sj(" は15桁までの整数ではありません"));
            break;
        }
        case ValueKind::Integer: {
            // The digits are tested first, so stoll is reached only with 1 to 18 digits, which fit
            // into 64 bits, and cannot throw.
            if (!Digits(n.text, 1, 18) || std::stoll(n.text) < e.min || std::stoll(n.text) > e.max)
                fail(n.text + sj(" は ") + std::to_string(e.min) + sj(" から ") +
                     std::to_string(e.max) + sj(" までの整数ではありません"));
            break;
        }
        case ValueKind::Decimal: {
            // "0.200" is split into "0" and "200", and each side is measured against its own
            // limit. ".5" passes with an empty whole part, while "5." fails, because a point asks
            // for at least one digit after it.
            const size_t point = n.text.find('.');
            const std::string before = n.text.substr(0, point);
            const std::string after = point == std::string::npos ? "" : n.text.substr(point + 1);
            if (!Digits(before, 0, size_t(e.intDigits)) ||
                !Digits(after, point == std::string::npos ? 0 : 1, size_t(e.fracDigits)))
                fail(n.text + sj(" は整数部 ") + std::to_string(e.intDigits) + sj(" 桁・小数部 ") +
                     std::to_string(e.fracDigits) + sj(" 桁までの数ではありません"));
            break;
        }
        case ValueKind::Ref: {
            std::string target;
            // Two things are tested: that the reference names the entry the table fixes for this
            // place, and that IT has such an entry. Only the second is silenced by quietRefs_; a
            // wrong target is still reported.
            for (const auto& [k, v] : n.attrs)
                if (k == "IDREF")
                    target = v;
            if (target != e.idref)
                fail(sj("参照先 ") + target + sj(" は ") + e.idref + sj(" であるべきです"));
            else if (!ids_.count(target) && !quietRefs_)
                fail(sj("参照先の申告者データ ") + target + sj(" がありません"));
            break;
        }
        case ValueKind::Date:
            Date(n, e.parts, fail);
            break;
        case ValueKind::Phone:
            Phone(n, fail);
            break;
        case ValueKind::Code:
            // The program does not write elements of this kind, so one that turns up in the tree
            // is an error whatever it holds.
            fail(sj("この項目は書き出しません"));
            break;
        }
    }

    // Static and with the message function passed in, so that CheckIt can use it for texts outside
    // the form's table. The length is counted in characters, not bytes; a maxLength of 0 means no
    // limit. One text can give both messages.
    template <class F> static void Text(const std::string& utf8, int maxLength, const F& fail) {
        if (std::optional<char32_t> bad = FirstDisallowed(utf8))
            fail(sj("「") + Utf8ToSjis(utf8) + sj("」の ") + Utf8ToSjis(DescribeChar(*bad)) +
                 sj(" は e-Tax で使えない文字です"));
        if (maxLength > 0 && CharCount(utf8) > size_t(maxLength))
            fail(sj("「") + Utf8ToSjis(utf8) + sj("」は ") + std::to_string(CharCount(utf8)) +
                 sj(" 文字です（") + std::to_string(maxLength) + sj(" 文字まで）"));
    }

    template <class F> static void Date(const Node& n, const std::string& parts, const F& fail) {
        const std::pair<const char*, std::pair<int, int>> ranges[] = {
            {"gen:era", {1, 5}}, {"gen:yy", {1, 99}}, {"gen:mm", {1, 12}}, {"gen:dd", {1, 31}}};
        size_t expected = 0;
        for (const auto& [name, range] : ranges) {
            // substr(4) cuts off "gen:", so "gen:mm" is looked for as "mm" in the table's list of
            // parts.
            const bool wanted = parts.find(std::string(name).substr(4)) != std::string::npos;
            const Node* c = n.Find(name);
            expected += wanted;
            // The test for one or two digits comes before stoi, which would throw on other text.
            // The ranges stand alone: a day of 31 passes in whatever month.
            if (wanted && (!c || !Digits(c->text, 1, 2) || std::stoi(c->text) < range.first ||
                           std::stoi(c->text) > range.second))
                fail(sj("日付の ") + name + sj(" が正しくありません"));
        }
        // Catches parts that this date should not have: an era in a "mm/dd" date makes three
        // children where two are expected.
        if (n.children.size() != expected)
            fail(sj("日付の形が違います"));
    }

    template <class F> static void Phone(const Node& n, const F& fail) {
        const std::pair<const char*, size_t> parts[] = {
            {"gen:tel1", 6}, {"gen:tel2", 4}, {"gen:tel3", 4}};
        for (const auto& [name, max] : parts) {
            const Node* c = n.Find(name);
            // Each part has its own greatest length, 6, 4 and 4 digits. A part that is absent is
            // not reported here.
            if (c && !Digits(c->text, 1, max))
                fail(sj("電話番号の ") + name + sj(" は ") + std::to_string(max) +
                     sj(" 桁までの数字です"));
        }
    }

private:
    const std::set<std::string>& ids_;
    std::vector<std::string>& errors_;
    bool quietRefs_;
};

// The IT entries' texts: the IT types forbid line breaks and tabs besides gen:str's limits.
void CheckIt(const Node& it, std::vector<std::string>& errors) {
    static const std::pair<const char*, std::pair<const char*, int>> kTexts[] = {
        {"NOZEISHA_NM_KN", {"フリガナ", 0}},
        {"NOZEISHA_NM", {"氏名", 0}},
        {"NOZEISHA_ADR", {"住所", 0}},
        {"NOZEISHA_YAGO", {"屋号", 30}},
        {"SHOKUGYO", {"業種名", 20}},
        {"DAIRI_NM", {"依頼税理士等の氏名", 0}},
        {"DAIRI_ADR", {"依頼税理士等の事務所所在地", 0}},
    };
    for (const Node& c : it.children)
        for (const auto& [id, field] : kTexts) {
            if (c.name != id)
                continue;
            const char* label = field.first; // a structured binding cannot be captured (C++20)
            auto fail = [&errors, label](const std::string& what) {
                errors.push_back(sj("申告者の") + sj(label) + sj("：") + what);
            };
            if (c.text.find_first_of("\t\r\n") != std::string::npos)
                fail(sj("改行やタブは使えません"));
            Checker::Text(c.text, field.second, fail);
        }
}

// A figure of the form by path below the first page element of that kind; 0 when not written.
Currency Figure(const Node& form, const std::string& page, const std::vector<std::string>& path,
                bool& present) {
    // Find takes the first sheet of that name, which is where the totals stand. The path must end
    // at an amount, since stoll needs a number; this is why the checks of form run first.
    const Node* n = form.Find(page);
    for (const std::string& p : path) {
        if (!n)
            break;
        n = n->Find(p);
    }
    present = n != nullptr;
    return n ? Currency::FromYen(std::stoll(n->text)) : Currency();
}

// Compares totals that appear in two places of the finished form. It reads the yen amounts as
// written, after rounding, so it sees the numbers that the file would carry.
void CrossCheck(const Node& form, std::vector<std::string>& errors) {
    bool a = false, b = false, c = false, d = false;
    const std::vector<std::string> amounts = {"AMF00000", "AMF00010", "AMF00090"};
    auto p1 = [&](const std::string& code, bool& present) {
        std::vector<std::string> p = amounts;
        p.push_back(code);
        return Figure(form, "KOA210-1", p, present);
    };
    auto p1Nested = [&](const std::vector<std::string>& rest, bool& present) {
        std::vector<std::string> p = amounts;
        p.insert(p.end(), rest.begin(), rest.end());
        return Figure(form, "KOA210-1", p, present);
    };
    const Currency l43 = p1("AMF00500", a);
    if (!a)
        return; // page 1 was not computed: refused already
    const Currency l33 = p1("AMF00390", b);
    const Currency l37 = p1Nested({"AMF00400", "AMF00410", "AMF00440"}, c);
    const Currency l42 = p1Nested({"AMF00400", "AMF00450", "AMF00490"}, d);
    if (l43 != l33 + l37 - l42)
        errors.push_back(sj("検算：青色申告特別控除前の所得金額(43) ") + Yen(l43) +
                         sj(" が 差引金額(33) + 繰戻額等の計(37) - 繰入額等の計(42) = ") +
                         Yen(l33 + l37 - l42) + sj(" と違います"));
    const Currency l18 = p1Nested({"AMF00180", "AMF00290"}, b);
    const Currency scheduleExpense =
        Figure(form, "KOA210-3", {"AMF01590", "AMF01800", "AMF01840"}, c);
    if (l18 != scheduleExpense)
        errors.push_back(sj("検算：3ページ目の必要経費算入額の計 ") + Yen(scheduleExpense) +
                         sj(" が ⑱ 減価償却費 ") + Yen(l18) + sj(" と違います"));
    const Currency l1 = p1("AMF00100", b);
    const Currency l3 = p1Nested({"AMF00110", "AMF00130"}, b);
    const Currency sales = Figure(form, "KOA210-2", {"AMF00580", "AMF00970", "AMF00980"}, c);
    const Currency purchases = Figure(form, "KOA210-2", {"AMF00580", "AMF00970", "AMF00990"}, d);
    if (sales != l1)
        errors.push_back(sj("検算：2ページ目の売上（収入）金額の計 ") + Yen(sales) + sj(" が ① ") +
                         Yen(l1) + sj(" と違います"));
    if (purchases != l3)
        errors.push_back(sj("検算：2ページ目の仕入金額の計 ") + Yen(purchases) + sj(" が ③ ") +
                         Yen(l3) + sj(" と違います"));
}

// Collects both spellings, "ID" of the entries and "id" of the root, since the two share one set.
// A value met a second time is reported, as a reference to it would no longer be clear.
void CollectIds(const Node& n, std::set<std::string>& ids, std::vector<std::string>& errors) {
    for (const auto& [k, v] : n.attrs)
        if (k == "ID" || k == "id")
            if (!ids.insert(v).second)
                errors.push_back(sj("ID ") + v + sj(" が二度あります"));
    for (const Node& c : n.children)
        CollectIds(c, ids, errors);
}

// The contents list that goes before the data. Its "about" values are the ids of the IT and form
// roots with "#" before them, so a change of either id has to be made here as well.
Node Catalog(const Node& form) {
    Node catalog{"CATALOG", {}, {}, {}, false};
    catalog.Attr("id", "CATALOG");
    Node& rdf = catalog.Add("rdf:RDF").Attr("xmlns:rdf", kRdf);
    Node& report = rdf.Add("rdf:description").Attr("id", "REPORT");
    report.Add("SEND_DATA").leaf = true;
    report.Add("IT_SEC").Add("rdf:description").Attr("about", "#IT").leaf = true;
    Node& seq = report.Add("FORM_SEC").Add("rdf:Seq");
    (void)form;
    seq.Add("rdf:li").Add("rdf:description").Attr("about", "#KOA210").leaf = true;
    return catalog;
}

} // namespace

// Collects the refusals of the input, the building and the checks before it decides, so that the
// caller sees them together. On a refusal xml stays empty; notes are filled in either case. Pages
// are counted whenever the year is known.
KessanXml WriteKessanXml(const KessanInput& in) {
    KessanXml out;
    out.notes = in.warnings.notes;
    const EtaxVersion* v = EtaxVersionOf(in.year);
    if (!v) {
        std::string years;
        for (const EtaxVersion& row : EtaxVersions()) {
            const EraYear e = EraOf(EncodeDate(row.year, 12, 31));
            years += (years.empty() ? "" : sj("，")) + std::to_string(row.year) + sj("年分（") +
                     e.name + std::to_string(e.year) + sj("年分）");
        }
        out.refusals.push_back(std::to_string(in.year) +
                               sj("年分の決算書の e-Tax 様式はこのプログラムにありません。"
                                  "書き出せる年分：") +
                               years);
        return out;
    }
    // The input's own refusals do not end the run: the trees are still built and checked for
    // further faults.
    out.refusals = in.warnings.blocking;

    Builder builder(in, out.refusals, out.notes);
    // Counted after the input's refusals and before BuildIt, so the difference shows whether the
    // filer's data were refused. Building the form first would mix its refusals into this count.
    const size_t before = out.refusals.size();
    Node it = builder.BuildIt(*v);
    const bool itRefused = out.refusals.size() > before;
    // Without a name the form still gets a creator; the missing name itself was refused in
    // BuildIt.
    const std::string creator =
        WidenKana(SplitName(in.filer.texts[size_t(FilerField::FilerName)]).name);
    Node form = builder.BuildForm(*v, creator.empty() ? "Zanflor" : creator);
    // Pruned before the checks, so that what is checked is what would be written. An empty group
    // left in place would count as present.
    Prune(form);
    Prune(it);
    out.pages = builder.Count();

    std::set<std::string> ids;
    std::vector<std::string> errors;
    // The IDs must be gathered before the checker runs, or the form's references would be reported
    // as having no target.
    CollectIds(it, ids, errors);
    CheckIt(it, errors);
    Checker checker(ids, errors, itRefused);
    const int root = 0;
    std::array<int, 4> nth{};
    for (const Node& page : form.children) {
        const int index = FindChild(root, page.name);
        // The last character of the page's name is its number: "KOA210-3" gives 3. `nth` counts
        // the sheets of each number, for the label in the messages.
        const int number = page.name.back() - '0';
        checker.Element(page, index, PageLabel(number, ++nth[size_t(number - 1)]));
    }
    // The sums are compared only in a form without errors, since reading an amount relies on its
    // text being a number.
    if (errors.empty())
        CrossCheck(form, errors);
    out.refusals.insert(out.refusals.end(), errors.begin(), errors.end());
    if (!out.refusals.empty())
        return out;

    // The envelope is built only now. The default namespace covers the plain names, and "gen" the
    // parts of dates, telephone numbers and the like.
    Node data{"DATA", {}, {}, {}, false};
    data.Attr("xmlns", kShotoku).Attr("xmlns:gen", kGeneral).Attr("id", "DATA");
    Node& proc = data.Add("RKO0010").Attr("VR", v->procedureVR).Attr("id", "RKO0010");
    // The catalogue goes in before the contents, and it is made before the form is moved away
    // below.
    proc.children.push_back(Catalog(form));
    Node& contents = proc.Add("CONTENTS").Attr("id", "CONTENTS");
    contents.children.push_back(std::move(it));
    contents.children.push_back(std::move(form));
    // The declared encoding fits, because the tree's texts were brought to UTF-8 when the nodes
    // were built.
    out.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    Serialize(data, out.xml);
    return out;
}

} // namespace zf::filing
