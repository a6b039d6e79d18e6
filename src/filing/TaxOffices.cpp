/*
 * Looks tax offices up in one compiled-in table, which is built at the first call and scanned row
 * by row; the pointers handed out point into it and stay valid until the program ends.
 */
#include "filing/TaxOffices.h"

#include <string>

namespace zf::filing {

const std::vector<TaxOffice>& TaxOffices() {
    static const std::vector<TaxOffice> offices = {
#include "filing/TaxOffices.inc"
    };
    return offices;
}

const TaxOffice* TaxOfficeByCode(std::string_view code) {
    for (const TaxOffice& t : TaxOffices())
        if (code == t.code)
            return &t;
    return nullptr;
}

const TaxOffice* FindTaxOffice(std::string_view codeOrName) {
    if (const TaxOffice* t = TaxOfficeByCode(codeOrName))
        return t;
    std::string name(codeOrName);
    const std::string suffix = "税務署";
    // Only a longer name is cut: 麹町税務署 becomes 麹町, while 税務署 alone stays whole.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    const TaxOffice* found = nullptr;
    for (const TaxOffice& t : TaxOffices())
        if (name == t.name) {
            if (found)
                return nullptr; // 沖縄 and the like: the code tells them apart
            found = &t;
        }
    return found;
}

} // namespace zf::filing
