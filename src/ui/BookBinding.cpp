#include "BookBinding.h"

namespace zf {

TBookBinding& TBookBinding::Instance() {
    static TBookBinding* binding = new TBookBinding; // never destroyed: windows may outlive main
    return *binding;
}

} // namespace zf
