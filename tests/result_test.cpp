// services::Result: a value, however empty it is itself, is a success; an
// error's text passes from one call up to the next unchanged.
#include "services/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using daywell::services::Failure;
using daywell::services::Result;

// A value that is itself empty or false is still a success: the remembered
// date that is not there, an empty text, a zero.
TEST(ResultTest, AnEmptyValueIsASuccess) {
    const Result<std::optional<int>> nothingRemembered = std::nullopt;
    ASSERT_TRUE(nothingRemembered);
    EXPECT_FALSE(nothingRemembered->has_value());

    const Result<std::optional<int>> remembered = std::optional<int>(7);
    ASSERT_TRUE(remembered);
    EXPECT_EQ(**remembered, 7);

    const Result<std::string> emptyText = std::string();
    EXPECT_TRUE(emptyText);
    const Result<int> zero = 0;
    EXPECT_TRUE(zero);
    EXPECT_EQ(*zero, 0);
}

// A front end, say, is handed on whole: a move-only value, converted from the
// derived type it was made as.
TEST(ResultTest, AMoveOnlyValueIsTakenOut) {
    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {};
    Result<std::unique_ptr<Base>> made = std::make_unique<Derived>();
    ASSERT_TRUE(made);
    const std::unique_ptr<Base> taken = std::move(*made);
    EXPECT_NE(dynamic_cast<Derived*>(taken.get()), nullptr);
}

Result<int> failingStep() {
    return Failure{"cannot load daywell-png.so: libpng16.so.16: cannot open shared object file"};
}

Result<void> passesItUp() {
    const auto step = failingStep();
    if (!step) {
        return step.failure();
    }
    return {};
}

TEST(ResultTest, AFailurePassesUpWithItsTextUnchanged) {
    EXPECT_TRUE(Result<void>());

    const Result<void> failed = passesItUp();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              "cannot load daywell-png.so: libpng16.so.16: cannot open shared object file");

    // An empty text still fails: failure is said by the Result, not its text.
    const Result<std::string> silent = Failure{""};
    EXPECT_FALSE(silent);
}

}  // namespace
