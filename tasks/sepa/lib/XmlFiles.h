#pragma once
// SEPA XML files: pain.001.001.03 for credit transfers, pain.008.001.02 for direct debits.
#include <string>

#include "Payments.h"

namespace kv::sepa {

struct XmlHeader {
  std::string MessageId;     // also the stem of the block and end-to-end ids
  std::string CreatedAt;     // yyyy-mm-ddThh:mm:ss
  std::string Date;          // execution or collection date, yyyy-mm-dd
  std::string InitiatorName; // SEPA text
};

// The id of block b (0-based) and of payment n (0-based) of a message.
std::string BlockId(const std::string& messageId, std::size_t block);
std::string EndToEndId(const std::string& messageId, std::size_t payment);

// The XML text of the set; empty when the writer failed.
std::string PainXml(const PaymentSet& set, const XmlHeader& header);

}  // namespace kv::sepa
