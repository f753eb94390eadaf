// Base of the lab tests: skips every test unless the process runs in the PC
// namespace of a lab built by tests/lab/with-lab.sh, so these tests can never
// send a packet to a real network.
#pragma once

#include "tools/lab/LabEnvironment.h"

#include <gtest/gtest.h>

namespace qamo::test {

class LabTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!lab::InsideLabPc()) {
            GTEST_SKIP() << "not inside a lab; run through tests/lab/with-lab.sh";
        }
    }
};

}  // namespace qamo::test
