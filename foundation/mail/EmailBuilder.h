#pragma once
// TEmailBuilder: the MIME tree of one mail in one of four layouts, chosen by whether
// there are attachments and inline images:
//   alternative        multipart/alternative { text/plain, text/html }
//   mixed              multipart/mixed { alternative, each attachment }
//   related            multipart/alternative { text/plain, multipart/related { text/html, images } }
//   mixed and related  multipart/mixed { multipart/related { alternative, images }, attachments }
// Inline images carry their file name as content id and the disposition "inline".
#include <string>
#include <vector>

#include "foundation/mail/MimeMessage.h"
#include "platform/StringList.h"
#include "platform/Status.h"

namespace kv {

class TEmailBuilder {
 public:
  const StringList& GetPlainText() const { return PlainText; }
  void SetPlainText(const StringList& lines) { PlainText = lines; }
  void SetHtml(const StringList& lines) { Html = lines; }
  void SetHtmlImages(const StringList& files) { HtmlImages = files; }
  void SetAttachments(const StringList& files) { Attachments = files; }

  // Hangs the parts into the message. An image that is found neither as named nor in
  // ImageFolder is left out of the related layout; in the layout with attachments, and
  // for every attachment, a file that cannot be read fails the build.
  [[nodiscard]] Status BuildMessageParts(MimeMessage& message) const;

  StringList Html;
  StringList PlainText;
  StringList HtmlImages;
  StringList Attachments;
  std::string ImageFolder;
};

// The HTML body's images prepared for inlining. Every src="..." of the HTML, in order
// up to the first empty one, that names a file inside the image folder (after links
// and ".." are resolved) is rewritten to "cid:" + its file name and its full name
// joins Images once. A local file outside the folder, or one that does not exist, is
// left as written and listed in Refused; addresses with a scheme (http:, data:, cid:)
// are left alone. Without an image folder every local image is refused.
struct HtmlImagePlan {
  std::string Html;
  StringList Images;
  std::vector<std::string> Refused;
};
HtmlImagePlan PlanHtmlImages(const std::string& html, const std::string& imageFolder);

}  // namespace kv
