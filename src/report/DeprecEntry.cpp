/*
 * Supplies the three depreciation method labels in Shift-JIS, converted once on the first call and
 * handed out by reference for the rest of the run.
 */
#include "report/DeprecEntry.h"

#include "platform/Sjis.h"

namespace zf {

const std::array<std::string, 3>& DeprecEntryModeLabels() {
    static const std::array<std::string, 3> labels{sj("定額法"), sj("定率法"), sj("その他")};
    return labels;
}

void CheckDeprecEntry(const TAccountBook*) {}

DeprecFields DeprecFieldsOf(const TDeprecProperty*) {
    return {};
}

void ReadDeprecFields(TDeprecProperty*, const DeprecFields&, const DeprecFields&) {}

TDeprecSlip* RecordDeprec(TAccountBook*, TDeprecProperty*) {
    return nullptr;
}

} // namespace zf
