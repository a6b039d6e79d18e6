// Writes the book the read benchmarks use to a data file, for timing whole programs on it:
//   MakeBenchBook SLIPS FILE
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "storage/BookStream.h"

#include "BenchBooks.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[1]) < 0) {
        std::fputs("usage: MakeBenchBook SLIPS FILE\n", stderr);
        return 2;
    }
    zf::ConfigureProcessHeap();
    zf::InitModel();
    zf::TAccountBook* book = zf::NewDefaultBook(1998);
    zf::bench::FillBook(book, std::atoi(argv[1]));
    std::string bytes = zf::WriteResourceStream(*book);
    FILE* f = std::fopen(argv[2], "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = f && std::fclose(f) == 0 && ok;
    if (!ok)
        std::perror(argv[2]);
    zf::DoneModel();
    return ok ? 0 : 1;
}
