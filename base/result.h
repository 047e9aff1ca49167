// Result<T>: the one error-carrying return type of the core.
//
// Every fallible core operation returns Result<T> (or Status for no value). An error is a short
// machine code plus a message; the message is what the caller shows or relays unchanged. The RPC
// dispatcher is the single place that turns an Error into a wire error. Values are plain data:
// copyable, movable, no shared state, safe to hand between threads.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace korvane {

struct Error {
  std::string code;     // stable, machine-readable ("invalid_path", "io", "bad_params", ...)
  std::string message;  // shown or relayed as is
};

inline Error makeError(std::string code, std::string message) {
  return Error{std::move(code), std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : v_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), ok_(false) {}  // NOLINT: implicit by design

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Error& error() const { return error_; }

 private:
  Error error_;
  bool ok_ = true;
};

using Status = Result<void>;

}  // namespace korvane
