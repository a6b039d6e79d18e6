#pragma once
// What creates the program's windows: it stands above every window folder of src/ui.
#include "Setups.h"

#include <vector>

namespace zf {

// The application's windows in registry order, which is the order of the streams in the
// window-state file.
const std::vector<WindowClass>& ApplicationWindows();

} // namespace zf
