#pragma once
// Amounts of the payment file in the German form: "1.234,56", "1234,56", "12,5" or "12".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::sepa {

// The largest amount of one payment and of one block's control sum, in cents: what the
// protocol record's amount fields can hold (999999999.99).
inline constexpr std::int64_t kMaxCents = 99999999999;

// The amount in cents; empty for anything but a positive amount with at most two
// decimals and at most kMaxCents (thousands separators only in groups of three).
std::optional<std::int64_t> ParseAmount(std::string_view text);
// Cents as "1234.56", the form of the XML files and the protocol record.
std::string CentsText(std::int64_t cents);

}  // namespace kv::sepa
