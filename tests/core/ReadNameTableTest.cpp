// The reader's table of the names it has read: found by owner and name whatever the ASCII case,
// through hash collisions, across growth (also past the size reserved) and from the wait list
// before names are placed.
#include "storage/ReadNameTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace zf::reading {
namespace {

struct HashCase {
    const char* what;
    ReadNameHash hash; // null: the built-in one
    int names;
    size_t reserved = 0; // names the table is sized for first
};

class ReadNameTableTest : public ::testing::TestWithParam<HashCase> {
protected:
    void SetUp() override { previous_ = SetReadNameHash(GetParam().hash); }
    void TearDown() override { SetReadNameHash(previous_); }

private:
    ReadNameHash previous_ = nullptr;
};

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Names under two owners, added one by one as a read adds them: before its own record each name
// is new; once added it is a repeat under its owner (in any case) and under no other; after the
// wait list is placed, Find sees every one.
TEST_P(ReadNameTableTest, FindsEveryNameUnderItsOwnerOnly) {
    ComponentPtr<TComponent> a(new TComponent(nullptr)), b(new TComponent(nullptr));
    TComponent* owners[] = {a.get(), b.get()};
    std::vector<TComponent*> added;
    ReadNameTable table;
    table.Reserve(GetParam().reserved);
    EXPECT_EQ(table.Find(a.get(), "N0"), nullptr); // an empty table
    const int n = GetParam().names;
    for (int i = 0; i < n; ++i) {
        TComponent* owner = owners[i % 2];
        const std::string name = "Name" + std::to_string(i / 2);
        const uint64_t h = ReadNameTable::Hash(owner, name);
        ASSERT_EQ(table.FindRepeat(owner, name, h), nullptr) << i;
        auto* c = new TComponent(owner);
        c->SetName(name);
        table.Add(c, h);
        added.push_back(c);
        const std::string lower = Lower(name);
        ASSERT_EQ(table.FindRepeat(owner, lower, ReadNameTable::Hash(owner, lower)), c) << i;
    }
    for (int i = 0; i < n; ++i) {
        TComponent* c = added[size_t(i)];
        TComponent* other = owners[(i + 1) % 2];
        const std::string name(c->Name());
        EXPECT_EQ(table.FindRepeat(c->Owner(), name, ReadNameTable::Hash(c->Owner(), name)), c);
        EXPECT_NE(table.FindRepeat(other, name, ReadNameTable::Hash(other, name)), c);
        const std::string missing = name + "x";
        EXPECT_EQ(table.FindRepeat(c->Owner(), missing, ReadNameTable::Hash(c->Owner(), missing)),
                  nullptr);
    }
    table.Flush();
    for (TComponent* c : added) {
        EXPECT_EQ(table.Find(c->Owner(), Lower(std::string(c->Name()))), c);
        EXPECT_EQ(table.Find(c->Owner(), std::string(c->Name()) + "_"), nullptr);
    }
    EXPECT_EQ(table.Find(a.get(), ""), nullptr);
    // A name is compared as it is now: a component renamed is no longer found by its old name.
    if (n > 0) {
        const std::string old(added[0]->Name());
        added[0]->SetName("Renamed");
        EXPECT_EQ(table.Find(added[0]->Owner(), old), nullptr);
    }
    table.Clear();
    EXPECT_EQ(table.Find(a.get(), "Name0"), nullptr);
}

uint64_t AllCollide(const TComponent*, std::string_view) {
    return 42;
}
uint64_t SevenHashes(const TComponent*, std::string_view name) {
    return name.size() % 7;
}

// Around the wait list's sixteen and the growth of the slots from 1,024 (half of them used).
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNameTableTest,
    ::testing::Values(
        HashCase{"one name", nullptr, 1}, HashCase{"a wait list less one", nullptr, 15},
        HashCase{"a full wait list", nullptr, 16}, HashCase{"one past the wait list", nullptr, 17},
        HashCase{"the first growth", nullptr, 513}, HashCase{"three growths", nullptr, 4100},
        HashCase{"every hash the same", &AllCollide, 1500},
        HashCase{"seven hashes, 0 among them", &SevenHashes, 1100},
        HashCase{"reserved for more", nullptr, 3000, 5000},
        HashCase{"reserved for fewer, then grown", nullptr, 9000, 1500},
        HashCase{"reserved, every hash the same", &AllCollide, 1200, 1000}),
    [](const ::testing::TestParamInfo<HashCase>& p) {
        std::string name = p.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
} // namespace zf::reading
