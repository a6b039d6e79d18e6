#pragma once
// The e-Tax data of the 決算書: DATA > RKO0010 > (CATALOG, CONTENTS > (IT, KOA210)), the form
// 所得税青色申告決算書(一般用) with its four pages. Checked before it is given out against the
// limits of the form's schema (its element table), the filer's data the IT part needs, the
// references into IT and the figures the form checks against each other.

#include "filing/KessanInput.h"

#include <string>
#include <vector>

namespace zf::filing {

// The versions of one year's procedure and form; a correction or a new year is one more row.
struct EtaxVersion {
    int year;
    const char* procedureVR; // RKO0010 VR
    const char* formVR;      // KOA210 VR
    const char* itVR;        // IT VR
};
const std::vector<EtaxVersion>& EtaxVersions();
// The row of the year; none for a year without one.
const EtaxVersion* EtaxVersionOf(int year);

struct KessanXml {
    std::string xml;                   // UTF-8; empty when refused
    std::vector<std::string> refusals; // Shift-JIS: why nothing may be written
    std::vector<std::string> notes;    // Shift-JIS: said beside a written file
    std::array<int, 4> pages{};        // the page elements written, by page
    bool Written() const { return refusals.empty(); }
};

// The file, or every reason that stops it (the blocking warnings of the input among them).
KessanXml WriteKessanXml(const KessanInput& input);

} // namespace zf::filing
