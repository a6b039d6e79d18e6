#include "platform/SharedFile.h"
#include "platform/Errors.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include "../ScratchDir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace zf;
namespace fs = std::filesystem;

namespace {

class SharedFileTest : public testing::Test {
protected:
    void SetUp() override { path = (dir / "Data1.dfm").string(); }
    void TearDown() override { SetFileWriteForTesting(nullptr); }
    void Put(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    int FilesInDir() const { return int(std::distance(fs::directory_iterator(dir), {})); }

    test::ScratchDir scratch{"zf-shared-"};
    const fs::path dir = scratch.Path();
    std::string path;
};

// A child process trying the lock answers through its exit code: 0 locked, 1 refused.
int ChildTriesExclusive(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            SharedFile f = SharedFile::Open(path, true, FileLock::Exclusive);
            _exit(0);
        } catch (const EFileError&) {
            _exit(1);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
}

} // namespace

TEST_F(SharedFileTest, ExclusiveLockRefusesASecondHolderButNotAPlainReader) {
    Put("book");
    SharedFile first = SharedFile::Open(path, true, FileLock::Exclusive);
    EXPECT_EQ(ChildTriesExclusive(path), 1);
    try {
        SharedFile::Open(path, true, FileLock::Exclusive);
        ADD_FAILURE() << "second lock taken";
    } catch (const EFileError& e) {
        EXPECT_NE(e.Message().find(sj(" は他のプログラムが使用中です")), std::string::npos);
    }
    SharedFile reader = SharedFile::Open(path, false, FileLock::None);
    EXPECT_EQ(reader.ReadAll(), "book");
    first.Close();
    EXPECT_EQ(ChildTriesExclusive(path), 0);
}

TEST_F(SharedFileTest, ReplaceShrinksTheFileAndKeepsTheLockOnTheNewFile) {
    Put(std::string(10000, 'x'));
    SharedFile f = SharedFile::Open(path, true, FileLock::Exclusive);
    f.Replace("short");
    EXPECT_EQ(ReadWholeFile(path), "short");
    EXPECT_EQ(f.ReadAll(), "short");
    EXPECT_EQ(ChildTriesExclusive(path), 1);
    EXPECT_EQ(FilesInDir(), 1);
    f.Close();
    EXPECT_EQ(ChildTriesExclusive(path), 0);
}

TEST_F(SharedFileTest, AWriteFailingHalfwayLeavesTheOldFileAndNoTemporary) {
    Put("old content");
    SharedFile f = SharedFile::Open(path, true, FileLock::Exclusive);
    size_t budget = 4; // the device takes four bytes, then is full
    SetFileWriteForTesting([&](int fd, const void* data, size_t size) -> ssize_t {
        if (budget == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min(size, budget);
        budget -= n;
        return ::write(fd, data, n);
    });
    try {
        f.Replace("new content that does not fit");
        ADD_FAILURE() << "save reported success";
    } catch (const EFileError& e) {
        EXPECT_NE(e.Message().find(std::strerror(ENOSPC)), std::string::npos) << e.Message();
        EXPECT_EQ(e.Message().rfind(Utf8ToSjis(path), 0), 0u);
    }
    SetFileWriteForTesting(nullptr);
    EXPECT_EQ(ReadWholeFile(path), "old content");
    EXPECT_EQ(FilesInDir(), 1);
    EXPECT_EQ(ChildTriesExclusive(path), 1); // still held
    f.Replace("second try");
    EXPECT_EQ(ReadWholeFile(path), "second try");
}

TEST_F(SharedFileTest, ReadOnlyHandleRefusesToSave) {
    Put("kept");
    SharedFile f = SharedFile::Open(path, false, FileLock::None);
    EXPECT_THROW(f.Replace("x"), EFileError);
    EXPECT_EQ(ReadWholeFile(path), "kept");
}

TEST_F(SharedFileTest, AtomicWriteCreatesReplacesAndKeepsTheMode) {
    WriteFileAtomically(path, "one");
    EXPECT_EQ(ReadWholeFile(path), "one");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    WriteFileAtomically(path, "two");
    EXPECT_EQ(ReadWholeFile(path), "two");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THROW(WriteFileAtomically((dir / "missing" / "x").string(), "y"), EFileError);
    EXPECT_THROW(ReadWholeFile((dir / "none").string()), EFileError);
}

TEST_F(SharedFileTest, OpenOrCreateKeepsAnExistingFileUntilReplaced) {
    Put("previous");
    SharedFile f = SharedFile::OpenOrCreate(path, FileLock::Exclusive);
    EXPECT_EQ(ReadWholeFile(path), "previous");
    SharedFile g = SharedFile::OpenOrCreate((dir / "new.dfm").string(), FileLock::Exclusive);
    EXPECT_TRUE(FileExists((dir / "new.dfm").string()));
}

TEST(SharedFilePaths, ExpandAndProgramFolder) {
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(ExpandFileName("/a/./b/../c.dfm"), "/a/c.dfm");
    EXPECT_EQ(ExpandFileName("x/../Data1.dfm"), cwd + "/Data1.dfm");
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(FileExists(folder + "zanflor_core_tests"));
}
