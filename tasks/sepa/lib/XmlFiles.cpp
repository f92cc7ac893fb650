/*
 * Builds a SEPA message in memory with libxml2's text writer. PainXml opens the document, writes
 * the group header and then one credit or debit block for each block of the set, and each block
 * writes its payments. The blocks hold indexes into the set's payment list, not payments. Elements
 * appear in the file in the order of the calls, and the schemas prescribe that order, so calls
 * must not be swapped. Every step shares the failure flag in Writer, and PainXml checks it once at
 * the end.
 */
#include "XmlFiles.h"

#include <libxml/xmlwriter.h>

#include <memory>

#include "Amount.h"

namespace kv::sepa {
namespace {

const char* X(const char* s) { return s; }
// libxml2 takes its strings as unsigned bytes in UTF-8; the cast changes only the type, so the
// text must already be UTF-8.
const xmlChar* U(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* U(const std::string& s) { return U(s.c_str()); }

// The writer with a failure flag: every call after the first failure does nothing.
class Writer {
 public:
  // The pointer is only borrowed: PainXml owns the writer and must keep it alive while this object
  // is used.
  explicit Writer(xmlTextWriterPtr w) : w_(w) {}
  void Open(const char* name) { ok_ = ok_ && xmlTextWriterStartElement(w_, U(name)) >= 0; }
  void Close() { ok_ = ok_ && xmlTextWriterEndElement(w_) >= 0; }
  void Attr(const char* name, const std::string& value) {
    ok_ = ok_ && xmlTextWriterWriteAttribute(w_, U(name), U(value)) >= 0;
  }
  void Leaf(const char* name, const std::string& value) {
    ok_ = ok_ && xmlTextWriterWriteElement(w_, U(name), U(value)) >= 0;
  }
  void Amount(const char* name, std::int64_t cents) {
    Open(name);
    // The attribute must come before the text, because it can be added only while the start tag is
    // still open.
    Attr("Ccy", "EUR");
    ok_ = ok_ && xmlTextWriterWriteString(w_, U(CentsText(cents))) >= 0;
    Close();
  }
  // The agent element must identify the bank somehow, so an empty BIC is replaced by Othr/Id with
  // NOTPROVIDED.
  void Agent(const char* name, const std::string& bic) {
    Open(name);
    Open("FinInstnId");
    if (!bic.empty()) {
      Leaf("BIC", bic);
    } else {
      Open("Othr");
      Leaf("Id", "NOTPROVIDED");
      Close();
    }
    Close();
    Close();
  }
  void Party(const char* name, const std::string& partyName) {
    Open(name);
    Leaf("Nm", partyName);
    Close();
  }
  void Account(const char* name, const std::string& iban) {
    Open(name);
    Open("Id");
    Leaf("IBAN", iban);
    Close();
    Close();
  }
  void Remittance(const std::string& text) {
    // Without a text the whole element is left out instead of being written empty.
    if (text.empty()) return;
    Open("RmtInf");
    Leaf("Ustrd", text);
    Close();
  }
  // Gives PainXml access to the flag for the document start and end, which it calls on libxml2
  // directly.
  bool& ok() { return ok_; }

 private:
  xmlTextWriterPtr w_;
  bool ok_ = true;
};

// Needs the full eight digits: "31121999" becomes "1999-12-31". A text shorter than four
// characters makes substr throw.
std::string IsoDate(const std::string& ddmmyyyy) {
  return ddmmyyyy.substr(4, 4) + "-" + ddmmyyyy.substr(2, 2) + "-" + ddmmyyyy.substr(0, 2);
}

void GroupHeader(Writer& w, const PaymentSet& set, const XmlHeader& h) {
  w.Open("GrpHdr");
  w.Leaf("MsgId", h.MessageId);
  w.Leaf("CreDtTm", h.CreatedAt);
  // Count and sum here cover the whole message; BlockHead writes those of one block.
  w.Leaf("NbOfTxs", std::to_string(set.Payments.size()));
  w.Leaf("CtrlSum", CentsText(set.Cents));
  w.Party("InitgPty", h.InitiatorName);
  w.Close();
}

// The head of a payment block up to its service level, PmtTpInf left open.
void BlockHead(Writer& w, const PaymentSet& set, const XmlHeader& h, std::size_t b, const char* method) {
  const PaymentBlock& block = set.Blocks[b];
  w.Open("PmtInf");
  w.Leaf("PmtInfId", BlockId(h.MessageId, b));
  w.Leaf("PmtMtd", method);
  w.Leaf("BtchBookg", "true");
  w.Leaf("NbOfTxs", std::to_string(block.Payments.size()));
  w.Leaf("CtrlSum", CentsText(block.Cents));
  w.Open("PmtTpInf");
  w.Open("SvcLvl");
  w.Leaf("Cd", "SEPA");
  // Closes only SvcLvl. A direct debit still adds its local instrument and sequence type to
  // PmtTpInf, so the caller closes that.
  w.Close();
}

void CreditBlock(Writer& w, const PaymentSet& set, const XmlHeader& h, std::size_t b) {
  const PaymentBlock& block = set.Blocks[b];
  // The first payment supplies the ordering party's data for the whole block, so all payments of a
  // block must agree in them. A block must not be empty, as front() needs an element.
  const Payment& first = set.Payments[block.Payments.front()];
  BlockHead(w, set, h, b, "TRF");
  w.Close();
  w.Leaf("ReqdExctnDt", h.Date);
  w.Party("Dbtr", first.PartyName);
  w.Account("DbtrAcct", first.PartyIban);
  w.Agent("DbtrAgt", first.PartyBic);
  w.Leaf("ChrgBr", "SLEV");
  for (std::size_t i : block.Payments) {
    const Payment& p = set.Payments[i];
    w.Open("CdtTrfTxInf");
    w.Open("PmtId");
    // i is the position in the whole set, not in the block, which keeps the ids distinct across
    // the blocks of a message.
    w.Leaf("EndToEndId", EndToEndId(h.MessageId, i));
    w.Close();
    w.Open("Amt");
    w.Amount("InstdAmt", p.Cents);
    w.Close();
    // The creditor's bank is left out when its BIC is empty, whereas the debtor's bank above is
    // then written as NOTPROVIDED.
    if (!p.OtherBic.empty()) w.Agent("CdtrAgt", p.OtherBic);
    w.Party("Cdtr", p.OtherName);
    w.Account("CdtrAcct", p.OtherIban);
    w.Remittance(p.Remittance);
    w.Close();
  }
  w.Close();
}

void DebitBlock(Writer& w, const PaymentSet& set, const XmlHeader& h, std::size_t b) {
  const PaymentBlock& block = set.Blocks[b];
  // As for credits, the first payment speaks for the block, here also for the sequence type and
  // the creditor identifier.
  const Payment& first = set.Payments[block.Payments.front()];
  BlockHead(w, set, h, b, "DD");
  w.Open("LclInstrm");
  w.Leaf("Cd", "CORE");
  w.Close();
  w.Leaf("SeqTp", first.SequenceType);
  // Ends the PmtTpInf that BlockHead left open.
  w.Close();
  w.Leaf("ReqdColltnDt", h.Date);
  w.Party("Cdtr", first.PartyName);
  w.Account("CdtrAcct", first.PartyIban);
  w.Agent("CdtrAgt", first.PartyBic);
  w.Leaf("ChrgBr", "SLEV");
  w.Open("CdtrSchmeId");
  w.Open("Id");
  w.Open("PrvtId");
  w.Open("Othr");
  w.Leaf("Id", first.CreditorId);
  w.Open("SchmeNm");
  w.Leaf("Prtry", "SEPA");
  w.Close();
  w.Close();
  w.Close();
  w.Close();
  w.Close();
  for (std::size_t i : block.Payments) {
    const Payment& p = set.Payments[i];
    w.Open("DrctDbtTxInf");
    w.Open("PmtId");
    w.Leaf("EndToEndId", EndToEndId(h.MessageId, i));
    w.Close();
    // Here the amount stands directly in the transaction, without the Amt element a credit
    // transfer puts around it.
    w.Amount("InstdAmt", p.Cents);
    w.Open("DrctDbtTx");
    w.Open("MndtRltdInf");
    w.Leaf("MndtId", p.MandateId);
    // The mandate date is kept as ddmmyyyy and has to be turned round; h.Date already has the ISO
    // form.
    w.Leaf("DtOfSgntr", IsoDate(p.MandateDate));
    w.Close();
    w.Close();
    w.Agent("DbtrAgt", p.OtherBic);
    w.Party("Dbtr", p.OtherName);
    w.Account("DbtrAcct", p.OtherIban);
    w.Remittance(p.Remittance);
    w.Close();
  }
  w.Close();
}

}  // namespace

// Counts from one in the text: block 0 of message "M1" is "M1-1".
std::string BlockId(const std::string& messageId, std::size_t block) {
  return messageId + "-" + std::to_string(block + 1);
}

// The "P" keeps payment ids apart from block ids: payment 0 of "M1" is "M1-P1".
std::string EndToEndId(const std::string& messageId, std::size_t payment) {
  return messageId + "-P" + std::to_string(payment + 1);
}

std::string PainXml(const PaymentSet& set, const XmlHeader& header) {
  // Declared before the writer so that it is destroyed after it, since the writer puts its output
  // into this buffer.
  std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
  if (!buffer) return {};
  std::unique_ptr<xmlTextWriter, decltype(&xmlFreeTextWriter)> writer(xmlNewTextWriterMemory(buffer.get(), 0),
                                                                       &xmlFreeTextWriter);
  if (!writer) return {};
  xmlTextWriterSetIndent(writer.get(), 1);
  xmlTextWriterSetIndentString(writer.get(), U("  "));
  Writer w(writer.get());
  w.ok() = xmlTextWriterStartDocument(writer.get(), nullptr, "UTF-8", nullptr) >= 0;
  const bool debit = set.DirectDebit;
  w.Open("Document");
  w.Attr("xmlns", debit ? X("urn:iso:std:iso:20022:tech:xsd:pain.008.001.02")
                        : X("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"));
  w.Attr("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  w.Open(debit ? "CstmrDrctDbtInitn" : "CstmrCdtTrfInitn");
  GroupHeader(w, set, header);
  for (std::size_t b = 0; b < set.Blocks.size(); ++b) debit ? DebitBlock(w, set, header, b) : CreditBlock(w, set, header, b);
  w.Close();
  w.Close();
  w.ok() = w.ok() && xmlTextWriterEndDocument(writer.get()) >= 0;
  if (!w.ok()) return {};
  // The content may be read only after this. From here on w holds a dangling pointer and must not
  // be used.
  writer.reset();  // flushes into the buffer
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

}  // namespace kv::sepa
