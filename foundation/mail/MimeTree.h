#pragma once
// The GMime side of MimeMessage, shared by the message and the builder only.
#include <gmime/gmime.h>

#include <string>

#include "foundation/mail/MimeMessage.h"
#include "platform/Status.h"

namespace kv {

struct MimePartTree {
  GMimeMessage* message = nullptr;
  // Set by a file part that could not be opened while the tree was built.
  Status fileError;
};

// g_mime_init once for the process.
void EnsureGMime();

// A text part (text/plain or text/html) in UTF-8, quoted-printable.
GMimeObject* NewTextPart(const char* subtype, const std::string& utf8);
// A file part read from the file when the message is written; null and the reason when
// it is no readable regular file.
GMimeObject* NewFilePart(const std::string& path, const std::string& mimeType, const char* disposition,
                         const std::string& contentId, Status& error);
GMimeMultipart* NewMultipart(const char* subtype);

}  // namespace kv
