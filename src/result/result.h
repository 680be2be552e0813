// Tool-level failures as values: a message with the file and line it concerns.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace pc98drv::internal {

struct Error {
  Error(std::string why, std::string fileName = {}, int lineNumber = 0)
      : message(std::move(why)), file(std::move(fileName)), line(lineNumber) {}
  std::string message;
  std::string file;  // empty when the failure concerns no file
  int line = 0;      // 0 when it concerns no line
  std::string text() const;
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : v_(std::move(error)) {}  // NOLINT
  bool ok() const { return std::holds_alternative<T>(v_); }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<T>(v_); }
  const T& value() const { return std::get<T>(v_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  const Error& error() const { return std::get<Error>(v_); }

 private:
  std::variant<T, Error> v_;
};

struct Ok {};

}  // namespace pc98drv::internal
