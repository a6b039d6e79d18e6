#pragma once
// Changes of the 消費税 data of a book: the year's settings, a subject's class and 事業区分, a
// line's class and インボイスなし mark. Each refuses a value it cannot keep and leaves the book.

#include "model/TaxClass.h"

namespace zf {

// Stores the settings; refuses (ERangeError) a method the book's year does not allow, a
// registration date outside a 2023 book's year, a negative 中間納付.
void SetVatSettings(TAccountBook* book, const TVatSettings& settings);

// TaxClass::None takes the subject back to its default.
void SetSubjectTaxClass(TAcntSubject* subject, TaxClass cls);
// 0 takes it back to its owners' (or the book's) 事業区分.
void SetSubjectKubun(TAcntSubject* subject, int kubun);

// A line's own class (None: its subject's) and mark; the mark only on a 課税仕入 line.
void SetLineTaxClass(TAllotNote* note, TaxClass cls, bool noInvoice);

} // namespace zf
