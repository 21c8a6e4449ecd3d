// The one way a call outside the core says whether it worked: a Result<T>
// holds the value the call gives, or the text of its error; a Result<void>
// holds nothing, or the error's text. The text is worded as the program
// reports it, without "daywell: " ("cannot read the remembered date: ..."),
// made where it is known what failed: a system call's errno becomes words
// there, and no caller looks at errno afterwards.
//
//   Result<std::string> encodePng(...);       return Failure{"libpng could not start"};
//   const auto png = encodePng(...);          if (!png) { return png.failure(); }
//
// A failure that ends the program also says the exit status it ends with (1
// unless it says otherwise); only main reports it.
//
// A Result that is dropped unread is a warning ([[nodiscard]]). The core keeps
// its own plain structs; a module's entry point, a C function, keeps its
// reason buffer and nullptr (frontends/front_end.hpp), and on each side of it
// the Result is made again.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace daywell::services {

// An error's text, as a failed Result is made from it.
struct Failure {
    std::string text;
    // The exit status of a program that ends with this failure.
    int status = 1;
    // Whether `text` is the whole report, its lines each ended and written as
    // they are, rather than one message written after "daywell: ". An empty
    // text says nothing at all (a reader of the output that has gone).
    bool whole = false;
};

// What a Result<T> takes as its value: anything that makes a T, as a function
// returning T would take it, an error's text aside.
template <typename U, typename T>
concept ValueFor = std::convertible_to<U, T> && !std::same_as<std::remove_cvref_t<U>, Failure>;

template <typename T>
class [[nodiscard]] Result {
  public:
    template <typename U = T, typename = std::enable_if_t<ValueFor<U, T>>>
    Result(U&& value) : value_(std::in_place, std::forward<U>(value)) {}
    Result(Failure failure) : failure_(std::move(failure)) {}

    // True when the call worked: then * and -> give the value.
    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Why the call failed ("" when it worked).
    const std::string& error() const { return failure_.text; }
    // The same failure, for a caller that fails with it.
    const Failure& failure() const { return failure_; }

  private:
    std::optional<T> value_;
    Failure failure_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    // Worked.
    Result() = default;
    Result(Failure failure) : failed_(true), failure_(std::move(failure)) {}

    explicit operator bool() const { return !failed_; }
    const std::string& error() const { return failure_.text; }
    const Failure& failure() const { return failure_; }

  private:
    bool failed_ = false;
    Failure failure_;
};

}  // namespace daywell::services
