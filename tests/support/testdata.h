#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace corvantis_test {

// A file or folder of the public test data (CORVANTIS_TESTDATA): passes when it is
// there, else fails naming the place it was looked for.
inline testing::AssertionResult testdata_at(const std::filesystem::path& path)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the test data is not at " << path.string()
           << " (put the public suites there or name their folder in CORVANTIS_TESTDATA)";
}

}   // namespace corvantis_test
