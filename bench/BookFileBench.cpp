// Saving the 100,000-slip book over itself, in a scratch folder beside the working folder:
//   Replace        the atomic replacement alone (temporary file, flush, rename, folder flush)
//   Save           BookFile::Save: the same with the backup of the replaced file, the checksum
//                  file and the pruning of the backups (ten are there from the first runs on)
//   SaveNoBackup   BookFile::Save where no backup can be made (a file holds the backup folder's
//                  name): the checksum without the backup and the pruning
//   WriteAndSave   the stream written from the model, then Save: what 上書き保存 takes
// Counter: the book's size (MB).
#include "model/AcntCls.h"
#include "model/DefaultBook.h"
#include "platform/SharedFile.h"
#include "storage/BookFile.h"
#include "storage/BookStream.h"

#include <benchmark/benchmark.h>

#include "BenchBooks.h"
#include "ModelBenchMain.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Scratch {
    Scratch() {
        folder = fs::current_path() / ("bookfile-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "Data1.dfm").string();
    }
    ~Scratch() { fs::remove_all(folder); }
    fs::path folder;
    std::string path;
};

zf::TAccountBook* Book() {
    static zf::TAccountBook* book = [] {
        zf::TAccountBook* b = zf::NewDefaultBook(1998);
        zf::bench::FillBook(b, 100000);
        return b;
    }();
    return book;
}

void Replace(benchmark::State& state) {
    const std::string bytes = zf::WriteResourceStream(*Book());
    Scratch s;
    zf::WriteFileAtomically(s.path, bytes);
    zf::SharedFile f = zf::SharedFile::Open(s.path, true, zf::FileLock::Exclusive);
    for (auto _ : state)
        f.Replace(bytes);
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(Replace)->Unit(benchmark::kMillisecond)->Iterations(20);

void Save(benchmark::State& state, bool backups) {
    const std::string bytes = zf::WriteResourceStream(*Book());
    Scratch s;
    zf::WriteFileAtomically(s.path, bytes);
    if (!backups)
        zf::WriteFileAtomically((s.folder / "backup").string(), "");
    zf::BookFile f;
    f.OpenReadWrite(s.path);
    f.ReadInPlace();
    for (auto _ : state)
        f.Save(bytes);
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK_CAPTURE(Save, , true)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Save, NoBackup, false)->Unit(benchmark::kMillisecond)->Iterations(20);

void WriteAndSave(benchmark::State& state) {
    Scratch s;
    zf::BookFile::SaveTo(s.path, zf::WriteResourceStream(*Book()));
    zf::BookFile f;
    f.OpenReadWrite(s.path);
    f.ReadInPlace();
    for (auto _ : state)
        f.Save(zf::WriteResourceStream(*Book()));
}
BENCHMARK(WriteAndSave)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

ZANFLOR_MODEL_BENCHMARK_MAIN();
