/*
 * Lower-cases A to Z byte by byte and copies other bytes unchanged.
 */
#include "platform/AsciiCase.h"

namespace zf {

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace zf
