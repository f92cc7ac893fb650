/*
 * Creates the GMime objects of one mail and writes the finished message out. The constructor sets
 * up GMime and a message with date and id; the setters fill the headers, the builder hangs in
 * parts made by NewTextPart and NewFilePart, and both write methods end in WriteObject. Text is
 * copied into its part, whereas a file part keeps an open descriptor and is read when the message
 * is written, so a read error can still show up then.
 */
#include "foundation/mail/MimeMessage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include "foundation/mail/MailText.h"
#include "foundation/mail/MimeTree.h"
#include "platform/Text.h"

namespace kv {

namespace {

// "Name <a@b>" -> name and address; "a@b" -> empty name.
void SplitMailbox(const std::string& item, std::string& name, std::string& address) {
  // An item without "@" gives an empty address here, which AddRecipients then rejects as not
  // plausible.
  address = BareAddress(item);
  name.clear();
  const std::size_t open = item.rfind('<');
  if (open != std::string::npos) {
    name = Trim(item.substr(0, open));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  }
}

Status WriteObject(GMimeMessage* message, GMimeStream* stream) {
  // The options are a copy of the defaults, so the CR LF setting stays with this one write.
  GMimeFormatOptions* options = g_mime_format_options_clone(nullptr);
  g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
  const ssize_t n = g_mime_object_write_to_stream(GMIME_OBJECT(message), options, stream);
  g_mime_format_options_free(options);
  // The flush result counts as well, since data still held back by the stream could fail only at
  // this point.
  const int flushed = g_mime_stream_flush(stream);
  if (n < 0 || flushed != 0) return Status::Error(-1, "Die Nachricht konnte nicht geschrieben werden (ein Anhang ist nicht lesbar)");
  return Status::Ok();
}

}  // namespace

void EnsureGMime() {
  static std::once_flag once;
  // GMime must be initialised before its other functions are used. call_once does this a single
  // time, even when several threads create their first message together.
  std::call_once(once, [] { g_mime_init(); });
}

GMimeObject* NewTextPart(const char* subtype, const std::string& utf8) {
  GMimeTextPart* part = g_mime_text_part_new_with_subtype(subtype);
  // The stream copies the buffer, so the caller may pass a temporary string. The returned part
  // carries one reference that belongs to the caller.
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(utf8.data(), utf8.size());
  GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
  g_mime_part_set_content(GMIME_PART(part), content);
  g_object_unref(content);
  g_object_unref(stream);
  g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
  g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
  return GMIME_OBJECT(part);
}

GMimeObject* NewFilePart(const std::string& path, const std::string& mimeType, const char* disposition,
                         const std::string& contentId, Status& error) {
  // The file is opened without following a link and then checked by its descriptor, so
  // a link or a pipe put in its place after it was chosen is not read; O_NONBLOCK keeps
  // the open of a pipe from waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // errno is saved at once because building the message text could change it. ELOOP is what
    // O_NOFOLLOW reports when the last path component is a link.
    const int e = errno;
    error = e == ELOOP ? Status::Error(e, "Datei " + path + " ist eine symbolische Verknüpfung")
                       : Status::Error(e, "Datei " + path + " nicht gefunden");
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = Status::Error(-1, "Datei " + path + " ist keine Datei");
    return nullptr;
  }
  // The flag was for the open only; a regular file reads the same either way, so a
  // failure to clear it changes nothing.
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  GMimeStream* stream = g_mime_stream_fs_new(fd);  // owns fd from here on
  const std::size_t slash = mimeType.find('/');
  // Splits the type at the slash: "image/png" becomes "image" and "png".
  GMimePart* part = g_mime_part_new_with_type(mimeType.substr(0, slash).c_str(), mimeType.substr(slash + 1).c_str());
  GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
  g_mime_part_set_content(part, content);
  // The part holds the content and the content holds the stream, so our references can go; the
  // descriptor is closed when the last holder is released.
  g_object_unref(content);
  g_object_unref(stream);
  // The wrapper above holds the raw bytes; this sets the encoding used for output, which keeps
  // binary data 7-bit clean.
  g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
  g_mime_object_set_disposition(GMIME_OBJECT(part), disposition);
  g_mime_part_set_filename(part, HeaderSafe(ContentIdOf(path, false)).c_str());
  // Attachments pass an empty id and get no Content-ID header; inline images need one for the HTML
  // to refer to.
  if (!contentId.empty()) g_mime_part_set_content_id(part, HeaderSafe(contentId).c_str());
  return GMIME_OBJECT(part);
}

GMimeMultipart* NewMultipart(const char* subtype) { return g_mime_multipart_new_with_subtype(subtype); }

MimeMessage::MimeMessage() : tree_(std::make_unique<MimePartTree>()) {
  // Has to come before the first GMime object is created in the next line.
  EnsureGMime();
  tree_->message = g_mime_message_new(TRUE);
  GDateTime* now = g_date_time_new_now_local();
  g_mime_message_set_date(tree_->message, now);
  g_date_time_unref(now);
  char host[256] = {};
  // The buffer starts zeroed and its last byte is never offered to gethostname, so the name is
  // terminated even if it was cut. The message id needs some host, hence the fallback.
  if (::gethostname(host, sizeof host - 1) != 0 || !host[0]) std::snprintf(host, sizeof host, "localhost");
  char* id = g_mime_utils_generate_message_id(host);
  g_mime_message_set_message_id(tree_->message, id);
  g_free(id);
}

MimeMessage::~MimeMessage() {
  // The part tree merely stores the pointer, so the message reference is released here, before
  // tree_ itself is destroyed.
  if (tree_ && tree_->message) g_object_unref(tree_->message);
}

void MimeMessage::SetFrom(const std::string& address, const std::string& name) {
  fromAddress_ = BareAddress(HeaderSafe(address));
  g_mime_message_add_mailbox(tree_->message, GMIME_ADDRESS_TYPE_FROM, HeaderSafe(name).c_str(),
                             fromAddress_.c_str());
}

void MimeMessage::SetSubject(const std::string& subject) {
  g_mime_message_set_subject(tree_->message, HeaderSafe(subject).c_str(), "utf-8");
}

void MimeMessage::AddRecipients(RecipientKind kind, const std::string& addressText) {
  for (const std::string& item : SplitAddressText(addressText)) {
    std::string name, address;
    SplitMailbox(item, name, address);
    if (!PlausibleAddress(address)) {
      // The item is kept as the user wrote it, name included, and the remaining items are still
      // processed.
      invalid_.push_back(item);
      continue;
    }
    if (kind == RecipientKind::To)
      g_mime_message_add_mailbox(tree_->message, GMIME_ADDRESS_TYPE_TO, name.c_str(), address.c_str());
    else if (kind == RecipientKind::Cc)
      g_mime_message_add_mailbox(tree_->message, GMIME_ADDRESS_TYPE_CC, name.c_str(), address.c_str());
    // Bcc reaches only this list. An address given as To and again as Bcc is entered once; the
    // comparison is exact, so a different letter case counts as another address. The order is that
    // of the calls.
    if (std::find(envelope_.begin(), envelope_.end(), address) == envelope_.end()) envelope_.push_back(address);
  }
}

Status MimeMessage::WriteToFile(const std::string& path) const {
  // O_NOFOLLOW makes the open fail if path itself is a link, and O_TRUNC empties a file that
  // already exists.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Status::FromErrno(errno, path);
  GMimeStream* stream = g_mime_stream_fs_new(fd);  // owns fd
  Status s = WriteObject(tree_->message, stream);
  g_object_unref(stream);
  return s;
}

Result<std::string> MimeMessage::WriteToString() const {
  GMimeStream* stream = g_mime_stream_mem_new();
  Status s = WriteObject(tree_->message, stream);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
  // The byte array belongs to the stream, so its content must be copied before the stream is
  // released.
  std::string out(reinterpret_cast<const char*>(bytes->data), bytes->len);
  g_object_unref(stream);
  if (!s) return s;
  return out;
}

}  // namespace kv
