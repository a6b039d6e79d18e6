#include "platform/MappedFile.h"

#include "../ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace zf {
namespace {

void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The bytes a mapping shows are the file's, and stay so after pages behind a position were let
// go: read again, they come back from the file.
TEST(MappedFile, BytesOfTheFileAlsoAfterRelease) {
    test::ScratchDir dir("zf-map-");
    std::string bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char('a' + i % 26);
    Write(dir.Path() / "big", bytes);
    MappedFile f;
    ASSERT_TRUE(f.Open((dir.Path() / "big").string()));
    ASSERT_EQ(f.Bytes(), bytes);
    f.Release(100000);
    f.Release(50000); // behind what went already: nothing more
    f.Release(size_t(1) << 40);
    EXPECT_EQ(f.Bytes(), bytes);
    MappedFile moved = std::move(f);
    EXPECT_TRUE(f.Bytes().empty());
    EXPECT_EQ(moved.Bytes(), bytes);
}

TEST(MappedFile, EmptyMissingAndFolder) {
    test::ScratchDir dir("zf-map-");
    Write(dir.Path() / "empty", "");
    MappedFile f;
    EXPECT_TRUE(f.Open((dir.Path() / "empty").string()));
    EXPECT_TRUE(f.Bytes().empty());
    EXPECT_FALSE(f.Open((dir.Path() / "missing").string()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(f.Open(dir.Path().string())); // a folder opens but cannot be read
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(f.Bytes().empty());
}

} // namespace
} // namespace zf
