#pragma once
// The elements of the form KOA210 v12.0 in document order, read from the table of the form's
// schema (koa210-v12-elements.tsv, built into the program): what each element takes and how
// often. The program's own checks of a file before it is written come from here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zf::filing {

enum class ValueKind {
    Group,   // children only
    Text,    // gen:str (maxLength when the table gives one)
    AnyText, // gen:in-string: no pattern of its own, maxLength
    Amount,  // gen:kingaku: up to 15 digits, an optional minus
    Integer, // xsd:nonNegativeInteger within [min, max]
    Decimal, // xsd:decimal with at most intDigits before and fracDigits after the point
    Ref,     // an empty element pointing at the filer's data (IDREF fixed)
    Date,    // era/yy/mm/dd, era/yy/mm, mm/dd or era/yy parts
    Phone,   // tel1/tel2/tel3 parts
    Code,    // kubun_CD enumeration, or another structure the program does not write
};

struct FormElement {
    std::string path; // "KOA210-1/AMF00000/AMF00010"
    std::string code; // "AMF00010"
    std::string name; // the Japanese name, UTF-8
    ValueKind kind = ValueKind::Group;
    int minOccurs = 0;
    int maxOccurs = 1; // -1: unbounded
    int maxLength = 0; // 0: none
    int64_t min = 0, max = 0;
    int intDigits = 0, fracDigits = 0;
    std::string idref;         // for Ref
    std::string parts;         // for Date and Phone: "era/yy/mm/dd" and the like
    std::vector<int> children; // indexes, in document order
    int parent = -1;
    int page = 0; // 1-4; 0 for KOA210 itself
};

// Every element of the table in document order; the first is KOA210.
const std::vector<FormElement>& FormElements();
// The element at a path (without the leading "KOA210/"), or -1.
int FindFormElement(std::string_view path);
// The child of element `parent` with this code, or -1.
int FindChild(int parent, std::string_view code);

} // namespace zf::filing
