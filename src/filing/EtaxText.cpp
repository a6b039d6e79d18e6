/*
 * Converts the book's Shift-JIS text to UTF-8 with full-width kana and tests text against the
 * characters the e-Tax schema takes. Reading goes through Next, which steps over one character at
 * a time and turns malformed bytes into U+FFFD; writing goes through Utf8Of. Nothing here keeps
 * state between calls, and ToKatakana alone changes its argument.
 */
#include "filing/EtaxText.h"

#include "platform/Sjis.h"

#include <cstdio>
#include <vector>

namespace zf::filing {

namespace {

// Decodes one character at `i`, advancing it; U+FFFD for a sequence that is no UTF-8.
char32_t Next(std::string_view s, size_t& i) {
    // The caller keeps i below s.size(), since the first byte is read untested.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // The top bits of the lead byte give the length: E3 >> 4 is 14, so three bytes. A continuation
    // byte (80 to BF) or F8 and above gives 0, and a sequence cut off by the end of the text is
    // refused with it.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t v = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so decoding resumes at the byte that broke the
            // sequence and a valid character there is not lost.
            ++i;
            return 0xFFFD;
        }
        // Six bits per following byte: EF BD B6 gives 0F, then 3D, then 36, together U+FF76 (ｶ).
        v = (v << 6) | (b(i + k) & 0x3F);
    }
    i += len;
    return v;
}

std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        out.push_back(Next(s, i));
    return out;
}

// U+FF61..U+FF9F made full width, in code order.
constexpr char16_t kWide[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナ"
    u"ニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

} // namespace

std::string Utf8Of(char32_t c) {
    std::string out;
    // The shortest form that holds the value is chosen: U+30AC needs three bytes and becomes E3 82
    // AC.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

std::string WidenKana(std::string_view utf8) {
    const std::vector<char32_t> in = Decode(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c < 0xFF61 || c > 0xFF9F) {
            out += Utf8Of(c);
            continue;
        }
        // The table follows code order without gaps, so the offset is the index: ｶ U+FF76 is entry
        // 21, カ.
        char32_t w = kWide[c - 0xFF61];
        const char32_t mark = i + 1 < in.size() ? in[i + 1] : 0;
        // Voiced: カ..ト (U+30AB..U+30C8 at even steps but for ッ), ハ..ホ, ウ; semi-voiced:
        // ハ..ホ.
        const bool voiceable =
            (w >= U'カ' && w <= U'ド' && w != U'ッ') || (w >= U'ハ' && w <= U'ホ');
        // ウ has its own case because ヴ does not follow it in code order. Elsewhere the voiced kana
        // is one further and the semi-voiced two: カ U+30AB to ガ U+30AC, ハ U+30CF to パ U+30D1. The
        // extra ++i consumes the mark; a mark that joins nothing stays and is widened on its own
        // turn to ゛ or ゜.
        if (mark == 0xFF9E && w == U'ウ') {
            w = U'ヴ';
            ++i;
        } else if (mark == 0xFF9E && voiceable) {
            w += 1;
            ++i;
        } else if (mark == 0xFF9F && w >= U'ハ' && w <= U'ホ') {
            w += 2;
            ++i;
        }
        out += Utf8Of(w);
    }
    return out;
}

std::string EtaxUtf8(std::string_view sjis) {
    return WidenKana(SjisToUtf8(sjis));
}

bool AllowedChar(char32_t c) {
    if (c == 0x09 || c == 0x0A || c == 0x0D)
        return true;
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
        return false;
    if (c <= 0xFF)
        return true;
    struct Range {
        char32_t from, to;
    };
    // The last two ranges leave a gap at U+FF66 to U+FF9F, so half-width kana must go through
    // WidenKana before this test.
    static constexpr Range kBlocks[] = {
        {0x0370, 0x03FF}, {0x0400, 0x04FF}, {0x2000, 0x206F}, {0x2150, 0x218F}, {0x2190, 0x21FF},
        {0x2200, 0x22FF}, {0x2460, 0x24FF}, {0x2500, 0x257F}, {0x25A0, 0x25FF}, {0x3000, 0x303F},
        {0x3040, 0x309F}, {0x30A0, 0x30FF}, {0x3200, 0x32FF}, {0x3300, 0x33FF}, {0x4E00, 0x9FFF},
        {0xF900, 0xFAFF}, {0xFF00, 0xFF65}, {0xFFA0, 0xFFEF},
    };
    for (const Range& r : kBlocks)
        if (c >= r.from && c <= r.to)
            return true;
    return false;
}

std::optional<char32_t> FirstDisallowed(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = Next(utf8, i);
        if (!AllowedChar(c) || c == 0xFFFD)
            return c;
    }
    return std::nullopt;
}

size_t CharCount(std::string_view utf8) {
    size_t n = 0;
    // Next moves i while n counts its calls: a three-byte kanji adds one, and so does a malformed
    // byte.
    for (size_t i = 0; i < utf8.size(); ++n)
        Next(utf8, i);
    return n;
}

std::string DescribeChar(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    // Control characters would garble the message, so they are given by code alone.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
        return code;
    return std::string(code) + " 「" + Utf8Of(c) + "」";
}

std::optional<char32_t> ToKatakana(std::string& utf8) {
    std::string out;
    std::optional<char32_t> bad;
    for (char32_t c : Decode(utf8)) {
        // Katakana lies 0x60 above hiragana: あ U+3042 becomes ア U+30A2.
        if (c >= 0x3041 && c <= 0x3096)
            c += 0x60;
        else if (c == U' ')
            c = 0x3000;
        // Tested after conversion, so the character reported is the converted one. The range also
        // takes ・ and ー (U+30FB, U+30FC).
        if (!bad && !((c >= 0x30A1 && c <= 0x30FC) || c == 0x3000))
            bad = c;
        out += Utf8Of(c);
    }
    // The converted text is stored even when a character is reported.
    utf8 = out;
    return bad;
}

} // namespace zf::filing
