#pragma once
// The SEPA conversion of a program line ("xSepa").
#include <string>

namespace kv {

class RunContext;

// The answer of a conversion that a halt or a termination signal ended: no XML was
// written and the payment file was left as it was. It is no error.
inline constexpr int kSepaHalted = -5;

class SepaConverter {
 public:
  virtual ~SepaConverter() = default;
  // ExternXSepa: converts the payment file the line names; 0 on success. Without a
  // converter the answer is 1 with a line in the summary.
  virtual int ConvertPayments(RunContext& run, const std::string& program, const std::string& params);
};

}  // namespace kv
