#pragma once
// The e-Tax file of a book written to disk, and what is said about it: the pages written, the
// notes beside it, the next steps. Texts are UTF-8 (for the command line and the windows).

#include "filing/KessanXml.h"

#include <string>
#include <vector>

namespace zf::filing {

// Writes through a temporary file beside the target, renamed over it: a failed write leaves any
// earlier file whole. Answers the error (UTF-8), empty on success.
std::string WriteTextFile(const std::string& path, const std::string& bytes);

// The form and its pages ("1ページ目 1枚，..."), the main figures, what is checked and what is
// not, and the next steps, for a written file.
std::vector<std::string> KessanSummary(const KessanXml& written, const KessanInput& input);
} // namespace zf::filing
