#pragma once
#include <functional>

namespace zf {

// Qt's first-use costs of what the windows are made of (style icons and their image readers,
// the design fonts and their glyphs, the widget classes), paid in advance while start-up would
// otherwise only wait. Stops between its steps as soon as `enough` answers true. Touches no book
// data, so it may run while another thread reads the book.
void WarmUpWindowParts(const std::function<bool()>& enough);

} // namespace zf
