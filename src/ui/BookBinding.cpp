#include "BookBinding.h"

namespace zf {

TBookBinding::TBookBinding() {
    // A listener's exception is its own: each window's slot is Guarded.
    AddBookListener([this](BookChange what) { emit BookChanged(what); });
}

TBookBinding& TBookBinding::Instance() {
    static TBookBinding* binding = new TBookBinding; // never destroyed: windows may outlive main
    return *binding;
}

} // namespace zf
