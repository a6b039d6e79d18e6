/*
 * Folds UTF-8 text into forms that can be compared or parsed, one code point at a time. TextKey
 * and NarrowDigits share the same loop: NextCodePoint decodes and moves the index on, the code
 * point is mapped or dropped, and Append encodes it again. A byte that is not valid UTF-8 travels
 * through with its top bit marked, so the mappings miss it and it comes out unchanged.
 */
#include "import/TextKey.h"

#include <cstdint>

namespace zf {
namespace {

// One code point from s at i (advanced); an invalid byte answers itself with 0x80000000 set.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // For a longer sequence i + extra is its last byte, so one cut off by the end of the text
    // counts as invalid. Only one byte is consumed then, and the next is decoded afresh.
    if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0x80000000u | b;
    }
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0x80000000u | b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

void Append(std::string& out, uint32_t cp) {
    if (cp & 0x80000000u) {
        out += char(cp & 0xFF);
    } else if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Half-width katakana U+FF66..U+FF9D as full-width katakana.
constexpr char16_t kHalfKana[] = {
    u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ', u'ー', u'ア',
    u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス',
    u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ',
    u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ',
    u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン'};

bool Voiceable(uint32_t k) {
    // ッ lies inside カ..ト but takes no mark. The ranges cover voiced kana too, so k has to come
    // from kHalfKana, which holds none.
    return (k >= u'カ' && k <= u'ト' && k != u'ッ') || (k >= u'ハ' && k <= u'ホ') || k == u'ウ';
}
bool SemiVoiceable(uint32_t k) {
    return k >= u'ハ' && k <= u'ホ';
}
// The voiced form of a katakana whose unvoiced and voiced forms are neighbours (カ ガ, ハ バ パ).
uint32_t Voiced(uint32_t k, bool semi) {
    if (k == u'ウ')
        return u'ヴ';
    // The ハ row runs in threes: ハ + 1 is バ, ハ + 2 is パ.
    if (k >= u'ハ' && k <= u'ホ')
        return k + (semi ? 2 : 1);
    // カ..ト alternate unvoiced/voiced, except that ッ sits before ツ.
    return k + 1;
}

// A small kana sits directly before its large one, so ャ + 1 is ヤ. ヵ and ヶ have no such neighbour
// and stay as they are.
uint32_t LargeKana(uint32_t k) {
    switch (k) {
    case u'ァ':
    case u'ィ':
    case u'ゥ':
    case u'ェ':
    case u'ォ':
    case u'ャ':
    case u'ュ':
    case u'ョ':
    case u'ッ':
    case u'ヮ':
        return k + 1;
    default:
        return k;
    }
}

} // namespace

std::string TextKey(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = NextCodePoint(s, i);
        if (cp >= 0xFF01 && cp <= 0xFF5E)
            cp -= 0xFEE0;
        else if (cp == 0x3000)
            cp = ' ';
        if (cp >= 0xFF66 && cp <= 0xFF9D) {
            cp = kHalfKana[cp - 0xFF66];
            // A following half-width mark joins the kana it follows.
            size_t j = i;
            // The look-ahead runs on j, and i follows only when the mark joins. ｶﾞ is U+FF76
            // U+FF9E: entry 16 gives カ, the mark makes it ガ, and both are consumed.
            if (j < s.size()) {
                const uint32_t mark = NextCodePoint(s, j);
                if ((mark == 0xFF9E && Voiceable(cp)) || (mark == 0xFF9F && SemiVoiceable(cp))) {
                    cp = Voiced(cp, mark == 0xFF9F);
                    i = j;
                }
            }
        } else if (cp == 0xFF9E || cp == 0xFF9F) {
            cp = cp == 0xFF9E ? u'゛' : u'゜';
        }
        // This has to come before LargeKana, which knows katakana only: ゃ becomes ャ, then ヤ.
        if (cp >= 0x3041 && cp <= 0x3096)
            cp += 0x60; // hiragana as katakana
        cp = LargeKana(cp);
        if (cp >= 'a' && cp <= 'z')
            cp -= 0x20;
        if (cp == ' ' || cp == '\t')
            continue;
        Append(out, cp);
    }
    return out;
}

std::string NarrowDigits(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = NextCodePoint(s, i);
        if (cp >= 0xFF01 && cp <= 0xFF5E)
            cp -= 0xFEE0;
        else if (cp == 0x2212 || cp == 0x2010 || cp == 0x2013 || cp == 0x2015)
            cp = '-';
        if (cp == ' ' || cp == 0x3000 || cp == '\t')
            continue;
        Append(out, cp);
    }
    return out;
}

} // namespace zf
