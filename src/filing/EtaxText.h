#pragma once
// Text as the e-Tax data takes it: UTF-8, half-width kana made full-width, only the characters
// of the schema's gen:str (the NTA's list of usable characters), lengths in characters.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zf::filing {

// The book's Shift-JIS text in UTF-8 with half-width katakana (U+FF61-U+FF9F) made full-width;
// a voiced or semi-voiced mark after a kana joins it (ｶﾞ -> ガ, ﾊﾟ -> パ, ｳﾞ -> ヴ).
std::string EtaxUtf8(std::string_view sjis);
// The same on UTF-8 text.
std::string WidenKana(std::string_view utf8);

// Whether gen:str allows the character: tab, LF, CR; Basic Latin and Latin-1 Supplement without
// control characters; Greek; Cyrillic; General Punctuation; Number Forms; Arrows; Mathematical
// Operators; Enclosed Alphanumerics; Box Drawing; Geometric Shapes; CJK Symbols and
// Punctuation; Hiragana; Katakana; Enclosed CJK Letters and Months; CJK Compatibility; CJK
// Unified and Compatibility Ideographs; Halfwidth and Fullwidth Forms without U+FF66-U+FF9F.
bool AllowedChar(char32_t c);
// The first character of the UTF-8 text that gen:str refuses (a byte sequence that is no
// UTF-8 counts as U+FFFD); none when all are allowed.
std::optional<char32_t> FirstDisallowed(std::string_view utf8);

// Characters, as the schema's maxLength counts them.
size_t CharCount(std::string_view utf8);

// "U+2605 「★」" for a message.
std::string DescribeChar(char32_t c);

// A reading in katakana: hiragana made katakana, blanks full-width; answers the first character
// that is then neither katakana nor a full-width blank, or none.
std::optional<char32_t> ToKatakana(std::string& utf8);

// The UTF-8 of one character.
std::string Utf8Of(char32_t c);

} // namespace zf::filing
