/*
 * Puts the bytes of a finished filing on disk and words the lines shown about it. The two
 * functions share no state. WriteTextFile reports through its return text, so a caller learns of a
 * failure only by looking at that text. KessanSummary opens no file: it takes the page counts from
 * the writer's result and the main figures from the input, so both arguments must belong to the
 * same book and year.
 */
#include "filing/KessanFile.h"

#include "platform/Era.h"
#include "platform/Sjis.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zf::filing {

std::string WriteTextFile(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return "cannot write " + temp + ": " + std::strerror(errno);
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from `done`; a call broken off by
    // a signal (EINTR) is repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The message is taken first, because close and unlink may set errno anew.
            const std::string e = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return "cannot write " + temp + ": " + e;
        }
        done += size_t(n);
    }
    // The bytes are flushed before the rename, so that the target's name does not come to stand
    // for data not yet on disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string e = std::strerror(errno);
        ::unlink(temp.c_str());
        return "cannot write " + temp + ": " + e;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string e = std::strerror(errno);
        ::unlink(temp.c_str());
        return "cannot write " + path + ": " + e;
    }
    return {};
}

std::vector<std::string> KessanSummary(const KessanXml& written, const KessanInput& input) {
    const int year = input.year;
    std::vector<std::string> out;
    // Null for a year without a row in the version table; the two version numbers are then left
    // blank in the first line.
    const EtaxVersion* v = EtaxVersionOf(year);
    const EraYear e = EraOf(EncodeDate(year, 12, 31));
    std::string pages;
    for (int p = 0; p < 4; ++p)
        pages += (p ? "，" : "") + std::to_string(p + 1) + "ページ目 " +
                 std::to_string(written.pages[size_t(p)]) + "枚";
    out.push_back(SjisToUtf8(e.name) + std::to_string(e.year) +
                  "年分 所得税青色申告決算書(一般用) KOA210 " + (v ? v->formVR : "") +
                  "（手続 RKO0010 " + (v ? v->procedureVR : "") + "）：" + pages);
    out.push_back("売上(収入)金額 " + FormatYenGrouped(input.pl.line[1]) +
                  "円，青色申告特別控除前の所得金額 " + FormatYenGrouped(input.pl.line[43]) +
                  "円，青色申告特別控除額 " + FormatYenGrouped(input.pl.line[44]) +
                  "円，所得金額 " + FormatYenGrouped(input.pl.line[45]) + "円");
    out.push_back("様式の公式スキーマと代わりの手続スキーマで確かめられる形で書きました。"
                  "e-Tax が受け付けるかどうかは送信するまで確かめられていません。");
    out.push_back("次に：e-Taxソフト(WEB版)で「作成済みデータの利用」からこのファイルを読み込み，"
                  "申告書を作成し，マイナンバーカードで署名して送信してください。");
    return out;
}

} // namespace zf::filing
