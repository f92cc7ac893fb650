#pragma once
// The SEPA conversion of a program line ("xSepa").
#include <string>

namespace kv {

class RunContext;

class SepaConverter {
 public:
  virtual ~SepaConverter() = default;
  // ExternXSepa: converts the payment file the line names; 0 on success. Without a
  // converter the answer is 1 with a line in the summary.
  virtual int ConvertPayments(RunContext& engine, const std::string& program, const std::string& params);
};

}  // namespace kv
