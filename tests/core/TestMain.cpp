#include "model/AcntCls.h"
#include "platform/Pool.h"

#include <gtest/gtest.h>

namespace {
// The model's globals live for the whole test run, as they do for the program.
class ModelEnvironment : public ::testing::Environment {
public:
    void SetUp() override { zf::InitModel(); }
    void TearDown() override { zf::DoneModel(); }
};
} // namespace

int main(int argc, char** argv) {
    zf::ConfigureProcessHeap();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ModelEnvironment);
    return RUN_ALL_TESTS();
}
