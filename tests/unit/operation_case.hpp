#pragma once
// A row of an operation table and the check of a result against it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "cipher/operations.hpp"

namespace zep {

struct OperationCase {
    friend void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    OperationMode mode;
    std::int32_t shift;
    Direction direction;
    std::string payload;
    bool success;
    std::string expected;  // the output on success, the message on failure
};

// A success carries its output and no error; a failure its one message and no output.
inline void expect_result(const OperationResult& result, bool success, const std::string& expected) {
    EXPECT_EQ(result.success, success);
    EXPECT_EQ(result.success ? result.output : result.error, expected);
    EXPECT_EQ(result.success ? result.error : result.output, "");
}

class OperationTable : public ::testing::TestWithParam<OperationCase> {};

}  // namespace zep
