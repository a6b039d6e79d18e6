#pragma once
// The tax offices of the e-Tax data (code, name), generated from general/zeimusho.xsd by
// tools/gen-tax-offices.sh into TaxOffices.inc. Names are UTF-8.

#include <string_view>
#include <vector>

namespace zf::filing {

struct TaxOffice {
    const char* code; // 5 digits
    const char* name; // "麹町"
};
const std::vector<TaxOffice>& TaxOffices();
// By code; none for a code the table lacks.
const TaxOffice* TaxOfficeByCode(std::string_view code);
// By a code, or by a name held by exactly one office ("麹町" or "麹町税務署").
const TaxOffice* FindTaxOffice(std::string_view codeOrName);

} // namespace zf::filing
