#include "platform/MappedFile.h"

#include "../ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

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
    f.Release(50000); // a second pass from the start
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

int signalsSeen = 0;
void CountSignal(int, siginfo_t*, void*) {
    ++signalsSeen;
}

// Another program cuts the file short under the mapping: the pages past its new end read as
// zeros instead of ending the process, the mapping says it no longer shows the file, and a
// SIGBUS that is not about a mapping still reaches the handler that was there before.
TEST(MappedFile, AFileCutShortReadsAsZerosAndIsNoticed) {
    test::ScratchDir dir("zf-map-");
    const std::string path = (dir.Path() / "cut").string();
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    Write(dir.Path() / "cut", std::string(4 * page, 'x'));

    struct sigaction mine {
    }, before{}, after{};
    mine.sa_sigaction = CountSignal;
    mine.sa_flags = SA_SIGINFO;
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(::sigaction(SIGBUS, &mine, &before), 0);
    {
        MappedFile f;
        ASSERT_TRUE(f.Open(path));
        MappedFile other; // a second live mapping, closed first
        ASSERT_TRUE(other.Open(path));
        other.Close();
        ASSERT_EQ(::truncate(path.c_str(), off_t(page)), 0);
        EXPECT_EQ(f.Bytes()[0], 'x');
        EXPECT_FALSE(f.Intact()); // shorter than mapped, before any page is missed
        EXPECT_EQ(f.Bytes()[2 * page + 5], '\0');
        EXPECT_EQ(f.Bytes()[4 * page - 1], '\0');
        EXPECT_FALSE(f.Intact());
        f.Release(3 * page); // the zero pages go and come back as zeros
        EXPECT_EQ(f.Bytes()[2 * page], '\0');

        ::raise(SIGBUS);
        EXPECT_EQ(signalsSeen, 1);

        MappedFile fresh;
        ASSERT_TRUE(fresh.Open(path));
        EXPECT_EQ(fresh.Bytes(), std::string(page, 'x'));
        EXPECT_TRUE(fresh.Intact());
    }
    ASSERT_EQ(::sigaction(SIGBUS, &before, &after), 0);
    EXPECT_EQ(after.sa_sigaction, &CountSignal); // restored with the last mapping
}

// A cut inside the last page raises no fault (the page's tail reads as zeros) and a file may grow
// as well: the length the mapping relied on tells both, also with the path's descriptor closed.
TEST(MappedFile, ALengthChangedUnderTheMappingIsNoticed) {
    test::ScratchDir dir("zf-map-");
    const std::string path = (dir.Path() / "f").string();
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const std::string bytes(2 * page + page / 2, 'x');
    for (off_t size : {off_t(2 * page + 10), off_t(bytes.size() + 1)}) {
        SCOPED_TRACE(size);
        Write(dir.Path() / "f", bytes);
        MappedFile f;
        ASSERT_TRUE(f.Open(path));
        EXPECT_TRUE(f.Intact());
        ASSERT_EQ(::truncate(path.c_str(), size), 0);
        EXPECT_EQ(f.Bytes().back(), size < off_t(bytes.size()) ? '\0' : 'x');
        EXPECT_FALSE(f.Intact());
    }
}

// An open descriptor is mapped from the file's start whatever its position, and stays open.
TEST(MappedFile, AnOpenDescriptor) {
    test::ScratchDir dir("zf-map-");
    Write(dir.Path() / "f", "abcdef");
    const int fd = ::open((dir.Path() / "f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char c;
    ASSERT_EQ(::read(fd, &c, 1), 1);
    {
        MappedFile f;
        ASSERT_TRUE(f.Open(fd));
        EXPECT_EQ(f.Bytes(), "abcdef");
    }
    EXPECT_EQ(::read(fd, &c, 1), 1); // still open
    EXPECT_EQ(c, 'b');
    ::close(fd);
}

} // namespace
} // namespace zf
