#pragma once
// Where the program keeps its book and side files: the user's data folder, another one named by
// --data-dir, or the program's own folder for a portable install. The layout inside is the same.
#include "Setups.h"

#include <optional>
#include <string>
#include <vector>

namespace zf {

// Takes "--data-dir DIR" or "--data-dir=DIR" out of the arguments (argc shrinks); the folder
// named, made absolute.
std::optional<std::string> TakeDataDirArgument(int& argc, char** argv);

// The user's data folder of the program (Qt's application data location), with its '/'. The
// application name must be set.
std::string UserDataFolder();

// Whether the folder holds the program's settings, window states or default book.
bool HoldsProgramFiles(const std::string& folder);
// Whether the settings file of the folder says that the user keeps the files there.
bool StaysInFolder(const std::string& folder);

struct ProgramFolderChoice {
    std::string folder;
    // The files lie beside the program and the user was never asked: ask whether to move them
    // into `folder` (the data folder), else keep `programFolder`.
    bool askMove = false;
    std::string programFolder;
};
ProgramFolderChoice ChooseProgramFolder(const std::optional<std::string>& dataDir,
                                        const std::string& programFolder,
                                        const std::string& userDataFolder);

// Moves the settings, the window states, every book (*.dfm with its checksum file) and backup/
// from one folder into another (made when missing). Nothing is moved when a file of the same
// name is there already: the names in the way are answered. A failed move throws EFileError.
std::vector<std::string> MoveProgramFiles(const std::string& from, const std::string& to);

// Asks whether to move the files beside the program into the data folder, moves them on a yes
// and makes the setup module of the folder to use: the data folder after a move; the program's
// after a no (remembered in its settings) or a move that could not be done (said, asked again
// at the next start).
TSetupModule* StartAfterMoveQuestion(const ProgramFolderChoice& where,
                                     std::vector<WindowClass> windows);

} // namespace zf
