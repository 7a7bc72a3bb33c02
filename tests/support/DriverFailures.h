#pragma once
// Makes a driver step that no finger could take (a tap on a hidden, off-screen or covered node) fail the
// running test at the test's own line. Any test file that drives screens includes this header; the hook
// is installed once per test program, before main runs.
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/Driver.h"
#include "support/DriverFailures.h"

namespace testsupport {

inline const bool kDriverFailuresFailTests = [] {
    engine::testing::Driver::setFailureHook([](const std::string& message, const char* file, int line) {
        ADD_FAILURE_AT(file, line) << message;
    });
    return true;
}();

}  // namespace testsupport
