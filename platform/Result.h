#pragma once
// A value or the Status that says why there is none. New code returns this instead of
// filling out-parameters.
#include <optional>
#include <utility>

#include "platform/Status.h"

namespace kv {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}          // NOLINT: implicit on purpose
  Result(Status error) : error_(std::move(error)) {      // NOLINT: implicit on purpose
    if (error_.ok()) error_ = Status::Error(-1, "Unbekannter Fehler");
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Only valid when ok(); misuse is a programming error.
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

  // The value, or the fallback for a caller to whom a failure means the same as nothing
  // there (a setting it may do without).
  T value_or(T fallback) const& { return value_ ? *value_ : std::move(fallback); }

  // The failure; Status::Ok() when there is a value.
  const Status& status() const { return error_; }

 private:
  std::optional<T> value_;
  Status error_;
};

}  // namespace kv
