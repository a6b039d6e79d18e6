#include "model/AcntCls.h"

#include <cstdio>

int main() {
    zf::InitModel();
    std::puts("zanflor-cli");
    zf::DoneModel();
    return 0;
}
