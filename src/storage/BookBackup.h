#pragma once
// Backups of a book that a save replaces: "backup/<stem>.<YYYYMMDD-HHMMSS>.dfm" beside it (the
// stem is the file name less ".dfm"), in local time; a second backup within the same second is
// "<stem>.<YYYYMMDD-HHMMSS>-<n>.dfm" (n from 2). A book that lies in a folder named "backup"
// keeps its backups in that folder. The newest kBackupsKept of a book stay.
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zf {

constexpr int kBackupsKept = 10;

// The folder of the backups of the book at target (links followed), with its trailing '/'.
std::string BackupFolder(const std::string& target);
std::string BackupStem(std::string_view fileName);
// "Data1.20261226-093000.dfm", or with "-<n>" for n > 1.
std::string BackupName(std::string_view stem, std::time_t when, int n = 1);
// Whether name is a backup of that stem; its time and number for ordering.
bool ParseBackupName(std::string_view name, std::string_view stem, std::string* stamp = nullptr,
                     int* n = nullptr);

// Keeps the file `name` of the open folder as a backup of it: a hard link where the file system
// allows, a copy otherwise. Answers the backup's path; throws EFileError when no backup could be
// made (nothing is left behind then).
std::string MakeBackup(int folderFd, const std::string& target);
// Removes the backups of the book beyond the newest `keep`; answers how many were removed.
// Never fails.
int PruneBackups(const std::string& target, int keep = kBackupsKept);

// Test seams: the clock of the backup names, and the hard link (linkat's arguments less its
// flags) whose refusal makes a copy; null restores the real ones.
void SetBackupClockForTesting(std::function<std::time_t()> clock);
using BackupLinkFn = std::function<int(int fromFd, const char* from, int toFd, const char* to)>;
void SetBackupLinkForTesting(BackupLinkFn fn);

} // namespace zf
