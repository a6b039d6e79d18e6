/*
 * Parses a typed whole number into 32 bits and moves a book to another year in two passes, the
 * first working out each slip's new date, the second storing them.
 */
#include "model/BookYear.h"

#include "platform/Sjis.h"

#include <limits>
#include <vector>

namespace zf {
namespace {
std::string Dec(int64_t v) {
    return std::to_string(v);
}
} // namespace

int32_t ReadWholeNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        // The bound is one above the positive limit so that "-2147483648" gets through to the
        // negation; a longer number breaks off here before value can overflow, and i short of the
        // end makes the test below refuse it.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (digits == 0 || i != text.size() || value > std::numeric_limits<int32_t>::max() ||
        value < std::numeric_limits<int32_t>::min())
        throw EConvertError("'" + text + sj("' は有効な整数値ではありません"));
    return int32_t(value);
}

void ChangeBookYear(TAccountBook* book, int32_t year) {
    if (year < 1 || year > 9999)
        throw ERangeError(sj("会計年度は1から9999までの西暦で指定して下さい"));
    TSlipFolder* folder = SlipFolder(book);
    const int count = folder ? folder->SlipCount() : 0;
    // Holds the new dates until every slip has passed, so a throw in this loop leaves book and
    // slips as they were; without a folder it stays empty.
    std::vector<TDateTime> dates(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TSlip* slip = folder->GetSlip(i);
        int y = 0, m = 0, d = 0;
        DecodeDate(slip->Date(), y, m, d);
        if (!TryEncodeDate(year, m, d, dates[size_t(i)]))
            throw ERangeError(sj("2月29日付けの伝票(伝票番号") + Dec(slip->SlipNo()) +
                              sj(")があるため，") + Dec(year) + sj("年には変更できません"));
    }
    book->SetYear(year);
    for (int i = 0; i < count; ++i)
        folder->GetSlip(i)->SetDate(dates[size_t(i)]);
}

} // namespace zf
