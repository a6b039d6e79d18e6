#pragma once
// The filer's data of the e-Tax file, read from the texts the book keeps: the フリガナ on the
// first line of the name, the home and office numbers on the two lines of the telephone box,
// the typed 郵便番号, dates and 利用者識別番号. Texts in, UTF-8 or digits out.

#include "filing/KessanInput.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace zf::filing {

// Digits of a text with full-width digits made half-width ("０３" -> "03").
std::string HalfWidthDigits(const std::string& utf8);

// "03-1234-5678", "(03)1234-5678", "０９０－１２３４－５６７８": three groups of digits split by
// anything else; none when the text does not hold exactly three (the field says which).
std::optional<std::array<std::string, 3>> SplitPhone(const std::string& utf8);
// "100-0001" or "1000001": 3 and 4 digits.
std::optional<std::array<std::string, 2>> SplitPostalCode(const std::string& utf8);
// "YYYY-MM-DD" (or "/", "."): a date of years 1868 to 9999; none for another text.
std::optional<TDateTime> ParseIsoDate(const std::string& utf8);

// The header's name box: reading on the first line, name on the second; a box without a line
// break holds the name alone. UTF-8, surrounding blanks dropped.
struct NameLines {
    std::string kana, name;
};
NameLines SplitName(const std::string& sjisBox);
// The lines of a box (CR LF or LF), blanks around each dropped, empty lines kept.
std::vector<std::string> BoxLines(const std::string& sjisBox);

// The fields `--filer FIELD=VALUE` names, as the e-Tax dialog names them (UTF-8).
struct FilerFieldName {
    const char* name;
    const char* help;
};
const std::vector<FilerFieldName>& FilerFieldNames();
// Sets one field of the filer (UTF-8 name and value); the error (UTF-8) for an unknown field.
bool SetFilerField(FilerInput& filer, const std::string& field, const std::string& value,
                   std::string& error);

} // namespace zf::filing
