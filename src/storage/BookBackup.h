#pragma once
// Backups of a book that a save replaces: "backup/<stem>.<YYYYMMDD-HHMMSS><ext>" beside it, in
// local time, where <ext> is the file name's extension (".dfm"; none for a name without one)
// and <stem> the name less it; a later backup within the same second is
// "<stem>.<YYYYMMDD-HHMMSS>-<n><ext>", n one more than the highest of that second. A stem too
// long for the folder's names is cut and told apart by a hash (SideFileName). Each backup of a
// book that had a checksum file has one of its own ("<backup>.sha256", naming the backup), so a
// backup opened is checked as a book is. A book that lies in a folder named "backup" keeps its
// backups in that folder. The newest kBackupsKept of a book stay; a backup that another copy
// has open, or that changed after the book's last save, is never removed.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zf {

constexpr int kBackupsKept = 10;

// The folder of the backups of the book at target (links followed), with its trailing '/'.
std::string BackupFolder(const std::string& target);

// What the backups of a file name are named by: stem and extension ("Data1", ".dfm"), the stem
// fitted to the folder's longest name.
struct BackupKey {
    std::string stem;
    std::string ext;
};
BackupKey BackupKeyOf(std::string_view fileName, size_t nameMax = 255);
// "Data1.20261226-093000.dfm", or with "-<n>" for n > 1.
std::string BackupName(const BackupKey& key, std::time_t when, int n = 1);
// Whether name is a backup of that key; its time and number for ordering.
bool ParseBackupName(std::string_view name, const BackupKey& key, std::string* stamp = nullptr,
                     int* n = nullptr);
// Whether the file is a backup: named as one, in a folder named "backup".
bool IsBackupPath(const std::string& path);

// Keeps the file `name` of the open folder as a backup of it: a hard link where the file system
// allows, a copy otherwise. With statedHash (the hash the book's checksum file states) the
// backup gets a checksum file of its own; where that cannot be written, sumFailure says why.
// Answers the backup's path; throws EFileError when no backup could be made (nothing is left
// behind then).
std::string MakeBackup(int folderFd, const std::string& target,
                       const std::optional<std::string>& statedHash = std::nullopt,
                       std::string* sumFailure = nullptr);
// Removes the backups of the book beyond the newest `keep`, with their checksum files, except
// those open in another copy (locked) or changed after the book's last save; answers how many
// were removed. Never fails.
int PruneBackups(const std::string& target, int keep = kBackupsKept);

// Test seams: the clock of the backup names, and the hard link (linkat's arguments less its
// flags) whose refusal makes a copy; null restores the real ones.
void SetBackupClockForTesting(std::function<std::time_t()> clock);
using BackupLinkFn = std::function<int(int fromFd, const char* from, int toFd, const char* to)>;
void SetBackupLinkForTesting(BackupLinkFn fn);

} // namespace zf
