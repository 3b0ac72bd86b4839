/*
 * Result<T> holds either a value or an Error in one variant, with index 0 for the value. Its
 * constructors are implicit, so a function can return either one directly. TRY and TRY_VOID unwrap
 * a result, or return its Error from the enclosing function.
 */
#pragma once
// The core's one error type: a single user-facing string. Library exceptions are caught
// where the library is called and turned into it.

#include <string>
#include <utility>
#include <variant>

namespace tavrel {

struct Error {
    std::string message;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // On an error result these std::get calls throw std::bad_variant_access, so check ok() first;
    // error() likewise throws on a success.
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }

    const std::string& error() const { return std::get<1>(state_).message; }
    // Moves the Error out for the macros to return, so the enclosing function's result type must
    // accept an Error.
    Error take_error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

struct Unit {};

// With no value to hold, the void form keeps a default Error next to a failure flag.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), failed_(true) {}
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_.message; }
    Error take_error() && { return std::move(error_); }

private:
    Error error_;
    bool failed_ = false;
};

}  // namespace tavrel

// Evaluates a Result-returning expression; on error returns the error from the enclosing
// function, otherwise yields the value.
#define TRY(expr)                                                   \
    ({                                                              \
        auto _tavrel_result = (expr);                               \
        if (!_tavrel_result.ok())                                   \
            return std::move(_tavrel_result).take_error();          \
        std::move(_tavrel_result).value();                          \
    })

// For results whose value is not wanted. The do-while(0) makes the macro a single statement, so it
// works after an unbraced if.
#define TRY_VOID(expr)                                              \
    do {                                                            \
        auto _tavrel_result = (expr);                               \
        if (!_tavrel_result.ok())                                   \
            return std::move(_tavrel_result).take_error();          \
    } while (0)
