// A large book read while the memory preparation thread makes the pools' chunks ready, and read
// again without it, writes the same bytes both times.
#include "storage/BookStream.h"

#include "TestBook.h"
#include "model/AcntCls.h"
#include "platform/Pool.h"
#include "storage/ValueStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace zf {
namespace {

size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

ObjectRecord* ChildOfClass(ObjectRecord& r, const std::string& cls) {
    for (ObjectRecord& c : r.children)
        if (c.className == cls)
            return &c;
    return nullptr;
}

// A book of `slips` slips, each with a debit and a credit note, made as records (heap memory, not
// the pools': the first read then finds the pools all but empty and prepares their chunks).
std::string LargeBookBytes(int slips) {
    std::string small;
    {
        test::TestBook b;
        TAcntSubject* cash = b.Subject(b.ledger, "現金");
        TAcntSubject* sales = b.Subject<TAcntProfit>(b.ledger, "売上");
        b.Post(3, 14, cash, sales, 12345, "売上入金");
        small = WriteResourceStream(*b.book);
        ReplaceCurrentBook();
    }
    ValueReader r(small);
    r.ReadResourceHeader();
    r.ReadSignature();
    ObjectRecord root = ReadRecord(r);
    ObjectRecord* folder = ChildOfClass(root, "TSlipFolder");
    ObjectRecord* ledger = ChildOfClass(root, "TAcntLedger");
    EXPECT_TRUE(folder && ledger && folder->children.size() == 1 && ledger->children.size() == 2);
    const ObjectRecord slip = folder->children[0];
    folder->children.clear();
    ObjectRecord* subjects[] = {&ledger->children[0], &ledger->children[1]};
    ObjectRecord notes[2];
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(subjects[k]->children.size(), 1u);
        notes[k] = subjects[k]->children[0];
        subjects[k]->children.clear();
    }
    for (int i = 0; i < slips; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "S%08d", i);
        ObjectRecord s = slip;
        s.name = name;
        for (auto& [prop, value] : s.props)
            if (prop == "SlipNo")
                value = Value::Integer(i + 1);
        folder->children.push_back(std::move(s));
        for (int k = 0; k < 2; ++k) {
            ObjectRecord note = notes[k];
            for (auto& [prop, value] : note.props) {
                if (prop == "Slip")
                    value = Value::Ident(folder->name + "." + name);
                if (prop == "V")
                    value = Value::MoneyUnits(int64_t(i % 9973 + 1) * 10000 + i % 7);
            }
            subjects[k]->children.push_back(std::move(note));
        }
    }
    ValueWriter w;
    const size_t at = w.BeginResourceHeader("TAccountBook");
    w.WriteSignature();
    WriteRecord(w, root);
    w.EndResourceHeader(at);
    return w.TakeBytes();
}

TEST(PreparedRead, ALargeBookWritesTheSameBytesWithAndWithoutThePreparationThread) {
#ifdef ZF_POOL_POISON
    GTEST_SKIP() << "the sanitizer build reads on one thread";
#endif
    const std::string bytes = LargeBookBytes(150000);
    ASSERT_GT(bytes.size(), size_t(25) << 20);
    // Whether another thread ran meanwhile, as a watcher sees it.
    auto read = [&](bool* helperSeen) {
        std::atomic<bool> done = false, seen = false;
        const size_t alone = ThreadCount();
        std::thread watcher([&] {
            while (!done)
                if (ThreadCount() > alone + 1)
                    seen = true;
        });
        ReadResourceStream(bytes, *ReplaceCurrentBook());
        done = true;
        watcher.join();
        *helperSeen = seen;
        return WriteResourceStream(*CurrentBook);
    };
    // The pools hold all but nothing in a process of its own (as CTest runs each test): the book
    // needs more than they have, and the helper makes chunks ready.
    const bool poolsNearlyEmpty = FixedPool::FreeBytes() < bytes.size() / 8;
    bool prepared = false, again = true;
    EXPECT_TRUE(read(&prepared) == bytes); // too long to print
    if (poolsNearlyEmpty) {
        EXPECT_TRUE(prepared);
    }
    EXPECT_EQ(SlipFolder(CurrentBook)->SlipCount(), 150000);
    // The first book's memory, given back to the pools, is enough for the second read: no helper.
    EXPECT_TRUE(read(&again) == bytes);
    EXPECT_FALSE(again);
    ReplaceCurrentBook();
}

} // namespace
} // namespace zf
