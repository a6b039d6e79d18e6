#pragma once
// The form of a text that a statement's descriptions, header names and rule patterns are compared
// in: full-width letters, digits and signs as half-width, half-width katakana as full-width with a
// following voiced or semi-voiced mark joined to it (ｶﾞ = ガ), hiragana as katakana, small kana as
// large (banks write ｼﾔｶｲ for シャカイ), letters upper-case, blanks dropped.

#include <string>
#include <string_view>

namespace zf {

// UTF-8 in and out; bytes that are not UTF-8 are kept as they are.
std::string TextKey(std::string_view utf8);

// Full-width digits and signs of a number or date as half-width, blanks dropped; other
// characters kept (UTF-8).
std::string NarrowDigits(std::string_view utf8);

} // namespace zf
