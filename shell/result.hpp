#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace shell {

/// A value or an error text; shell operations report failures this way rather than by throwing.
template <typename T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  static Result failure(std::string error) { return Result(Error{std::move(error)}); }
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T* operator->() { return &value(); }
  const std::string& error() const { return std::get<1>(v_).text; }

 private:
  struct Error {
    std::string text;
  };
  explicit Result(Error e) : v_(std::move(e)) {}
  std::variant<T, Error> v_;
};

/// Success or an error text, for operations without a value.
class Status {
 public:
  Status() = default;
  static Status failure(std::string error) { return Status(std::move(error)); }
  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return *error_; }

 private:
  explicit Status(std::string e) : error_(std::move(e)) {}
  std::optional<std::string> error_;
};

}  // namespace shell
