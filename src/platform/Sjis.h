#pragma once
#include <string>
#include <string_view>

namespace zf {

// CP932 (Shift-JIS as Windows has it) <-> UTF-8 through glibc iconv. Unconvertible bytes
// become U+FFFD / "?" instead of failing: this is for display and literals only, the core
// never converts the bytes of a book.
std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);
// True when every character of the UTF-8 text has a Shift-JIS form (Utf8ToSjis puts no "?").
bool SjisCanEncode(std::string_view utf8);

// A UTF-8 literal of the source as Shift-JIS; the result is cached for the process lifetime.
const std::string& sj(const char* utf8Literal);

} // namespace zf
