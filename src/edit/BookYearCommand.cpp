/*
 * Runs ChangeBookYear between a SlipWatch's BeforeAll and its Announce.
 */
#include "edit/BookYearCommand.h"

#include "edit/BookNotice.h"
#include "model/BookYear.h"

namespace zf {

void SetBookYear(TAccountBook* book, int32_t year) {
    SlipWatch watch(book, RecordKind::Redated);
    // Setting the same year again skips BeforeAll but still reaches Announce.
    if (book && year != book->Year())
        watch.BeforeAll();
    ChangeBookYear(book, year);
    watch.Announce(BookChange::Contents);
}

} // namespace zf
