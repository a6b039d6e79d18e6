/*
 * Reads the filer's name, telephone, postal code and dates out of free text, and sets single
 * fields by their Japanese names. Boxes are held in Shift-JIS, so the box readers convert to UTF-8
 * first and the setters convert back when storing. SetFilerField looks a name up in FieldDefs,
 * whose entry says where the value goes; a change to one line of a shared box splits the box,
 * replaces that line and joins it again. FilerFieldNames lists the same table, so the names
 * offered and the names accepted agree.
 */
#include "filing/FilerData.h"

#include "filing/TaxOffices.h"
#include "platform/Sjis.h"

#include <cstring>

namespace zf::filing {

std::string HalfWidthDigits(const std::string& utf8) {
    std::string out;
    // Works on bytes, and i + 2 must be inside the text before three are compared. What is not a
    // full-width digit is copied byte by byte, so other characters pass unchanged.
    for (size_t i = 0; i < utf8.size(); ++i) {
        // U+FF10..U+FF19 are EF BC 90..99; U+FF0D (－) is EF BC 8D.
        if (i + 2 < utf8.size() && uint8_t(utf8[i]) == 0xEF && uint8_t(utf8[i + 1]) == 0xBC &&
            uint8_t(utf8[i + 2]) >= 0x90 && uint8_t(utf8[i + 2]) <= 0x99) {
            out += char('0' + (uint8_t(utf8[i + 2]) - 0x90));
            i += 2;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

namespace {

std::vector<std::string> DigitGroups(const std::string& utf8) {
    std::vector<std::string> groups;
    std::string current;
    // A run of separators ends one group and starts none, so "(03)1234-5678" gives 03, 1234 and
    // 5678 without empty groups. Bytes of Japanese text separate too.
    for (char c : HalfWidthDigits(utf8)) {
        if (c >= '0' && c <= '9') {
            current += c;
        } else if (!current.empty()) {
            groups.push_back(current);
            current.clear();
        }
    }
    if (!current.empty())
        groups.push_back(current);
    return groups;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    // Sets len only when it answers true; the ideographic space takes three bytes, so the caller
    // must advance by len and not by one.
    auto blank = [&](size_t at, size_t& len) {
        if (s[at] == ' ' || s[at] == '\t' || s[at] == '\r') {
            len = 1;
            return true;
        }
        if (at + 3 <= s.size() && s.compare(at, 3, "\xE3\x80\x80") == 0) { // U+3000
            len = 3;
            return true;
        }
        return false;
    };
    size_t len = 0;
    while (b < e && blank(b, len))
        b += len;
    // The back is tested by hand because a three-byte blank must be recognised from its end; e - b
    // >= 3 keeps the test within what the front loop left.
    while (e > b) {
        if (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')
            --e;
        else if (e - b >= 3 && s.compare(e - 3, 3, "\xE3\x80\x80") == 0)
            e -= 3;
        else
            break;
    }
    return s.substr(b, e - b);
}

} // namespace

std::optional<std::array<std::string, 3>> SplitPhone(const std::string& utf8) {
    const std::vector<std::string> g = DigitGroups(utf8);
    // The digits of each group are not counted, but a fourth group, such as an extension after the
    // number, makes the result none.
    if (g.size() != 3)
        return std::nullopt;
    return std::array<std::string, 3>{g[0], g[1], g[2]};
}

std::optional<std::array<std::string, 2>> SplitPostalCode(const std::string& utf8) {
    std::vector<std::string> g = DigitGroups(utf8);
    // Seven digits without a separator are cut after the third: "1000001" becomes 100 and 0001.
    // Other groupings, such as 4 and 3 digits, give none.
    if (g.size() == 1 && g[0].size() == 7)
        return std::array<std::string, 2>{g[0].substr(0, 3), g[0].substr(3)};
    if (g.size() == 2 && g[0].size() == 3 && g[1].size() == 4)
        return std::array<std::string, 2>{g[0], g[1]};
    return std::nullopt;
}

std::optional<TDateTime> ParseIsoDate(const std::string& utf8) {
    const std::string t = HalfWidthDigits(Trim(utf8));
    int y = 0, m = 0, d = 0;
    char s1 = 0, s2 = 0;
    int used = 0;
    // The widths are upper limits, so "2024-3-5" is read too. %n is not counted among the 5
    // conversions; it gives the characters consumed, and comparing that with the length refuses
    // trailing text. Both separators must be the same, so "2024-03/05" is refused.
    if (std::sscanf(t.c_str(), "%4d%c%2d%c%2d%n", &y, &s1, &m, &s2, &d, &used) != 5 ||
        size_t(used) != t.size() || s1 != s2 || std::strchr("-/.", s1) == nullptr || y < 1868)
        return std::nullopt;
    TDateTime date = 0;
    if (!TryEncodeDate(y, m, d, date))
        return std::nullopt;
    return date;
}

std::vector<std::string> BoxLines(const std::string& sjisBox) {
    std::vector<std::string> lines;
    const std::string utf8 = SjisToUtf8(sjisBox);
    size_t start = 0;
    // i runs one past the last byte so that a final line without a line feed is stored as well.
    // Trim takes off the CR left by CR LF.
    for (size_t i = 0; i <= utf8.size(); ++i)
        if (i == utf8.size() || utf8[i] == '\n') {
            lines.push_back(Trim(utf8.substr(start, i - start)));
            start = i + 1;
        }
    // Empty lines at the end are dropped, while those before a filled line stay and keep its
    // position. A box of blanks therefore gives no lines at all, and callers must check the size
    // before indexing.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

NameLines SplitName(const std::string& sjisBox) {
    const std::string utf8 = SjisToUtf8(sjisBox);
    const size_t br = utf8.find('\n');
    NameLines out;
    if (br == std::string::npos) {
        out.name = Trim(utf8);
    } else {
        out.kana = Trim(utf8.substr(0, br));
        const size_t next = utf8.find('\n', br + 1);
        // Ends at the second line break, so a third line is ignored; npos as the count takes the
        // rest of the text.
        out.name = Trim(utf8.substr(br + 1, next == std::string::npos ? next : next - br - 1));
    }
    return out;
}

namespace {

enum class Target { Field, Datum, Kana, Name, HomePhone, OfficePhone, Submit, Circumstances };
struct FieldDef {
    FilerFieldName name;
    Target target;
    int index;
};

const std::vector<FieldDef>& FieldDefs() {
    static const std::vector<FieldDef> defs = {
        {{"利用者識別番号", "16桁の数字"}, Target::Datum, int(FilerDatum::UserId)},
        {{"税務署", "提出先の税務署（5桁の番号または名前）"},
         Target::Datum,
         int(FilerDatum::TaxOffice)},
        {{"氏名", "氏名（フリガナ・氏名の欄の2行目）"}, Target::Name, 0},
        {{"フリガナ", "氏名の読み（同じ欄の1行目）"}, Target::Kana, 0},
        {{"住所", "住所"}, Target::Field, int(FilerField::Address)},
        {{"郵便番号", "NNN-NNNN"}, Target::Datum, int(FilerDatum::PostalCode)},
        {{"電話番号", "自宅の電話番号（電話番号の欄の1行目）"}, Target::HomePhone, 0},
        {{"事業所電話番号", "事業所の電話番号（同じ欄の2行目）"}, Target::OfficePhone, 0},
        {{"生年月日", "YYYY-MM-DD"}, Target::Datum, int(FilerDatum::Birthday)},
        {{"屋号", "屋号"}, Target::Field, int(FilerField::TradeName)},
        {{"業種名", "業種名"}, Target::Field, int(FilerField::Trade)},
        {{"事業所所在地", "事業所所在地"}, Target::Field, int(FilerField::Office)},
        {{"加入団体名", "加入団体名"}, Target::Field, int(FilerField::Association)},
        {{"提出日", "提出年月日 YYYY-MM-DD（空のままなら書きません）"}, Target::Submit, 0},
        {{"税理士事務所所在地", "依頼税理士等の事務所所在地"},
         Target::Field,
         int(FilerField::AccountantOffice)},
        {{"税理士氏名", "依頼税理士等の氏名"}, Target::Field, int(FilerField::AccountantName)},
        {{"税理士電話番号", "依頼税理士等の電話番号"},
         Target::Field,
         int(FilerField::AccountantPhone)},
        {{"特殊事情", "本年中における特殊事情"}, Target::Circumstances, 0},
    };
    return defs;
}

// The two lines of a box, one of them replaced.
std::string WithLine(const std::string& sjisBox, size_t line, const std::string& utf8) {
    std::vector<std::string> lines = BoxLines(sjisBox);
    // Fills up with empty lines, so the second line can be set in an empty box: the result is CR
    // LF followed by the value, and the first line stays free. The other lines are kept, trimmed
    // by BoxLines.
    if (lines.size() <= line)
        lines.resize(line + 1);
    lines[line] = utf8;
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? "\r\n" : "") + lines[i];
    return Utf8ToSjis(out);
}

} // namespace

const std::vector<FilerFieldName>& FilerFieldNames() {
    static const std::vector<FilerFieldName> names = [] {
        std::vector<FilerFieldName> n;
        for (const FieldDef& d : FieldDefs())
            n.push_back(d.name);
        return n;
    }();
    return names;
}

bool SetFilerField(FilerInput& filer, const std::string& field, const std::string& value,
                   std::string& error) {
    for (const FieldDef& d : FieldDefs()) {
        if (field != d.name.name)
            continue;
        // References into the filer, so assigning to them below changes its boxes directly.
        std::string& name = filer.texts[size_t(FilerField::FilerName)];
        std::string& phone = filer.texts[size_t(FilerField::Phone)];
        switch (d.target) {
        case Target::Field:
            filer.texts[size_t(d.index)] = Utf8ToSjis(value);
            break;
        case Target::Datum:
            // A number or name is looked up and the office's code is stored, so both spellings end
            // as the same value. An empty value skips the lookup and clears the field; an unknown
            // office returns before anything is changed.
            if (d.index == int(FilerDatum::TaxOffice) && !value.empty()) {
                const TaxOffice* t = FindTaxOffice(value);
                if (!t) {
                    error = "税務署 \"" + value + "\" は税務署の一覧にありません";
                    return false;
                }
                filer.data[size_t(d.index)] = t->code;
            } else {
                // Stored as typed: a date or postal code in a wrong form is not refused at this
                // point.
                filer.data[size_t(d.index)] = Utf8ToSjis(value);
            }
            break;
        // The box is rebuilt from reading and name, always with a line break. Kana and name can
        // therefore be set in either order: the name first gives an empty first line, which the
        // reading then fills.
        case Target::Kana: {
            NameLines n = SplitName(name);
            name = Utf8ToSjis(value + "\r\n" + n.name);
            break;
        }
        case Target::Name: {
            NameLines n = SplitName(name);
            name = Utf8ToSjis(n.kana + "\r\n" + value);
            break;
        }
        case Target::HomePhone:
            phone = WithLine(phone, 0, value);
            break;
        case Target::OfficePhone:
            phone = WithLine(phone, 1, value);
            break;
        case Target::Submit:
            filer.submitDate = Utf8ToSjis(value);
            break;
        case Target::Circumstances:
            filer.circumstances = Utf8ToSjis(value);
            break;
        }
        return true;
    }
    // Reached when no entry has the name; the filer is unchanged.
    error = "--filer: 項目 \"" + field + "\" はありません（--help に一覧）";
    return false;
}

} // namespace zf::filing
