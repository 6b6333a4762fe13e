#pragma once
// What a step that can fail returns: its value, or the error that stopped it.
// Our own rather than std::expected, which the fuzz build's clang cannot use.
#include <string>
#include <utility>
#include <variant>

namespace vessa::shell {

// Why a step failed, as one text.
struct Error {
  std::string text;
};

template <class T>
class Result {
 public:
  Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : held_(std::in_place_index<1>, std::move(error)) {}

  // True when it holds a value.
  explicit operator bool() const { return held_.index() == 0; }

  // Only when it holds a value.
  T& operator*() { return std::get<0>(held_); }
  const T& operator*() const { return std::get<0>(held_); }
  T* operator->() { return &std::get<0>(held_); }
  const T* operator->() const { return &std::get<0>(held_); }

  // Only when it holds an error.
  const Error& error() const& { return std::get<1>(held_); }
  Error error() && { return std::move(std::get<1>(held_)); }

 private:
  std::variant<T, Error> held_;
};

}  // namespace vessa::shell
