/*
 * Looks a deduction choice up among the options of the book's year, stores it and announces the
 * change.
 */
#include "edit/DeductionChoice.h"

#include "edit/BookNotice.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"

namespace zf {

void ChooseDeduction(TAccountBook* book, DeductionChoice choice) {
    for (const DeductionOption& o : DeductionOptions(book->Year()))
        if (o.choice == choice) {
            std::string why;
            // Checked before SetBlueDeduction, so a refusal leaves the earlier choice stored and
            // announces nothing.
            if (choice == DeductionChoice::Electronic && !ElectronicBooksHeld(book, &why))
                throw ERangeError(FormatYenGrouped(o.amount) + sj("円は選べません：") + why);
            book->SetBlueDeduction(int32_t(choice));
            AnnounceBookChange(BookChange::Contents);
            return;
        }
    // Reached only when no option of the year matched.
    throw ERangeError(std::to_string(book->Year()) + sj("年分の青色申告特別控除にはない選択です"));
}

} // namespace zf
