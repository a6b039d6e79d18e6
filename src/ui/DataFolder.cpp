/*
 * Settles which folder the program works in and moves existing files there if the user agrees. A
 * folder given on the command line wins; otherwise ChooseProgramFolder looks at what lies beside
 * the program and at the flag saved in its settings. When its answer has askMove set,
 * StartAfterMoveQuestion asks, calls MoveProgramFiles and returns a module for the folder then in
 * use. Folder names go through WithSlash, so that file names can be appended directly.
 */
#include "DataFolder.h"

#include "platform/Errors.h"
#include "platform/SharedFile.h"
#include "platform/Sjis.h"
#include "storage/ValueStream.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Text.h"

#include <QStandardPaths>

#include <cstring>
#include <filesystem>

namespace zf {

namespace fs = std::filesystem;

namespace {

// The order counts: MovableNames takes the first two by index, while the third is caught there by
// its .dfm ending.
const char* const kSideFiles[] = {"Zanflorini.dfi", "ZanflorFm.df1", "Data1.dfm"};

// An empty name stands for the current folder; "/a" and "/a/" both give "/a/".
std::string WithSlash(std::string folder) {
    folder = ExpandFileName(folder.empty() ? std::string(".") : folder);
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    // equivalent() sees through links but fails when a folder does not exist yet; comparing the
    // expanded names covers that case.
    return fs::equivalent(a, b, ec) || WithSlash(a) == WithSlash(b);
}

// What moves: the side files, every book with its checksum file, the backups.
std::vector<std::string> MovableNames(const std::string& from) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
        const std::string name = e.path().filename().string();
        const bool book = name.size() > 4 && name.ends_with(".dfm");
        const bool checksum = name.ends_with(".dfm.sha256");
        const bool side = name == kSideFiles[0] || name == kSideFiles[1];
        const bool backups = name == "backup" && e.is_directory(ec);
        if (book || checksum || side || backups)
            names.push_back(name);
    }
    return names;
}

} // namespace

std::optional<std::string> TakeDataDirArgument(int& argc, char** argv) {
    std::optional<std::string> dir;
    // Kept arguments are shifted down in place: {prog, --data-dir, /x, a} becomes {prog, a} and
    // argc goes from 4 to 2. A repeated option overrides the earlier one, and a final --data-dir
    // without a value stays in the list.
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--data-dir") == 0 && i + 1 < argc) {
            dir = argv[++i];
            continue;
        }
        if (std::strncmp(a, "--data-dir=", 11) == 0) {
            dir = a + 11;
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    if (dir)
        dir = WithSlash(*dir);
    return dir;
}

std::string UserDataFolder() {
    return WithSlash(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
}

bool HoldsProgramFiles(const std::string& folder) {
    for (const char* name : kSideFiles)
        if (FileExists(WithSlash(folder) + name))
            return true;
    return false;
}

bool StaysInFolder(const std::string& folder) {
    try {
        const std::string data = ReadWholeFile(WithSlash(folder) + "Zanflorini.dfi");
        ValueReader r(data);
        r.ReadResourceHeader();
        r.ReadSignature();
        const ObjectRecord rec = ReadRecord(r);
        // The flag is written with skipWhenZero, so a readable file without it means the user has
        // not chosen to stay, and the loop runs out into false.
        for (const auto& [name, value] : rec.props)
            if (name == "StayInProgramFolder")
                return value.integer != 0;
    } catch (const std::exception&) {
        // no settings, or none that can be read: the user was not asked
    }
    return false;
}

ProgramFolderChoice ChooseProgramFolder(const std::optional<std::string>& dataDir,
                                        const std::string& programFolder,
                                        const std::string& userDataFolder) {
    if (dataDir)
        return {*dataDir, false, {}};
    // Nothing to move when both names mean one folder or the program's folder holds none of the
    // side files; the data folder is used without a question.
    if (SameFolder(programFolder, userDataFolder) || !HoldsProgramFiles(programFolder))
        return {WithSlash(userDataFolder), false, {}};
    if (StaysInFolder(programFolder))
        return {WithSlash(programFolder), false, {}};
    return {WithSlash(userDataFolder), true, WithSlash(programFolder)};
}

std::vector<std::string> MoveProgramFiles(const std::string& from, const std::string& to) {
    const std::string source = WithSlash(from);
    const std::string target = WithSlash(to);
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec)
        throw EFileError(Utf8ToSjis(target + ": " + ec.message()));
    const std::vector<std::string> names = MovableNames(source);
    std::vector<std::string> inTheWay;
    // The whole list is checked before the first rename, so that a clash leaves the files of both
    // folders as they were. symlink_status does not follow links: a dangling one counts as in the
    // way too.
    for (const std::string& name : names)
        if (fs::exists(fs::symlink_status(target + name, ec)))
            inTheWay.push_back(target + name);
    if (!inTheWay.empty())
        return inTheWay;
    for (const std::string& name : names) {
        fs::rename(source + name, target + name, ec);
        // rename() cannot cross file systems. The entry is then copied, with the contents of
        // backup/ and with links as links, and the source is removed once the copy has succeeded.
        if (ec == std::errc::cross_device_link) {
            ec.clear();
            fs::copy(source + name, target + name,
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
            if (!ec)
                fs::remove_all(source + name, ec);
        }
        if (ec)
            throw EFileError(Utf8ToSjis(source + name + ": " + ec.message()));
    }
    return {};
}

TSetupModule* StartAfterMoveQuestion(const ProgramFolderChoice& where,
                                     std::vector<WindowClass> windows) {
    const QString program = QString::fromStdString(where.programFolder);
    const QString data = QString::fromStdString(where.folder);
    const QString question = Qs("プログラムのフォルダ ") + program +
                             Qs(" に帳簿と設定のファイルがあります．データフォルダ ") + data +
                             Qs(" へ移しますか？\n（いいえ: プログラムのフォルダのまま使います）");
    if (!AppDialogs().YesNo(question)) {
        auto* module = new TSetupModule(where.programFolder, std::move(windows));
        // Marks the module in memory; the flag reaches the settings file with WriteSettings, where
        // StaysInFolder finds it at a later start.
        module->SetStayInProgramFolder(1);
        return module;
    }
    QString failure;
    try {
        const std::vector<std::string> inTheWay =
            MoveProgramFiles(where.programFolder, where.folder);
        if (inTheWay.empty()) {
            auto* module = new TSetupModule(where.folder, std::move(windows));
            // The moved settings may still hold paths in the old folder; FollowMovedFiles needs
            // the old name to rewrite them.
            module->SetMovedFrom(where.programFolder);
            return module;
        }
        for (const std::string& name : inTheWay)
            failure += QString::fromStdString(name) + '\n';
        failure += Qs("が既にあるので移しませんでした");
    } catch (const Exception& e) {
        failure = FromSjis(e.Message());
    }
    AppDialogs().Error(failure + '\n' + Qs("今回はプログラムのフォルダのまま使います"));
    return new TSetupModule(where.programFolder, std::move(windows));
}

} // namespace zf
