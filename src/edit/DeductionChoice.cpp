/*
 * Stores a deduction choice as its number, but only after finding it among the options of the
 * book's year.
 */
#include "edit/DeductionChoice.h"

#include "platform/Errors.h"
#include "platform/Sjis.h"

namespace zf {

void ChooseDeduction(TAccountBook* book, DeductionChoice choice) {
    for (const DeductionOption& o : DeductionOptions(book->Year()))
        if (o.choice == choice) {
            book->SetBlueDeduction(int32_t(choice));
            return;
        }
    throw ERangeError(std::to_string(book->Year()) + sj("年分の青色申告特別控除にはない選択です"));
}

} // namespace zf
