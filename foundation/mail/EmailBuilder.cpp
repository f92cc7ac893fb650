/*
 * Turns the builder's texts, images and attachments into a tree of MIME parts, and prepares HTML
 * so that its local images can travel inside the mail. PlanHtmlImages rewrites image sources to
 * "cid:" references and returns the files' full names; BuildMessageParts gives each image part a
 * content id through the same ContentIdOf, which is what lets reference and part meet. The tree
 * grows under a root of its own and is hung into the message as the last step, so a failed build
 * leaves the message as it was.
 */
#include "foundation/mail/EmailBuilder.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "foundation/TextUtils.h"
#include "foundation/mail/MailText.h"
#include "foundation/mail/MimeTree.h"
#include "platform/FileIo.h"

namespace kv {

namespace {

std::string Joined(const StringList& lines) {
  std::string out;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string RealPath(const std::string& path) {
  // realpath allocates its result with malloc, hence free as the deleter. It fails for a path that
  // does not exist, which callers see as an empty string.
  std::unique_ptr<char, decltype(&std::free)> p(::realpath(path.c_str(), nullptr), &std::free);
  return p ? std::string(p.get()) : std::string();
}

bool InsideFolder(const std::string& file, const std::string& folder) {
  if (folder.empty() || file.size() <= folder.size()) return false;
  // The closing slash keeps a sibling with the same beginning out: for the folder "/img",
  // "/img/a.png" matches "/img/" but "/img2/a.png" does not. Both arguments must already be
  // resolved, since ".." is compared as plain text.
  const std::string root = folder.back() == '/' ? folder : folder + "/";
  return file.compare(0, root.size(), root) == 0;
}

bool HasScheme(const std::string& src) {
  const std::size_t colon = src.find(':');
  if (colon == std::string::npos || colon < 2) return false;  // "C:" style drive letters are no scheme
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = src[i];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
  }
  return true;
}

std::string WithSlash(const std::string& folder) {
  // An empty folder stays empty, so that a name appended to it remains relative instead of
  // starting at "/".
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// The existing file of an image name: the name itself, else in the image folder.
std::string ImageFile(const std::string& name, const std::string& folder) {
  if (FileExists(name)) return name;
  const std::string inFolder = WithSlash(folder) + name;
  return FileExists(inFolder) ? inFolder : std::string();
}

Status AddFile(GMimeMultipart* parent, const std::string& path, const char* disposition,
               const std::string& contentId) {
  Status error;
  GMimeObject* part = NewFilePart(path, MimeTypeOfFile(path), disposition, contentId, error);
  if (!part) return error;
  // The multipart takes its own reference, so dropping ours leaves the parent as the sole owner of
  // the part.
  g_mime_multipart_add(parent, part);
  g_object_unref(part);
  return Status::Ok();
}

void AddText(GMimeMultipart* parent, const char* subtype, const StringList& lines) {
  GMimeObject* part = NewTextPart(subtype, Joined(lines));
  g_mime_multipart_add(parent, part);
  g_object_unref(part);
}

void AddChild(GMimeMultipart* parent, GMimeMultipart* child) {
  // Hands the caller's reference over to the parent; a child that was added must not be
  // unreferenced again by the caller.
  g_mime_multipart_add(parent, GMIME_OBJECT(child));
  g_object_unref(child);
}

}  // namespace

Status TEmailBuilder::BuildMessageParts(MimeMessage& message) const {
  const bool files = !Attachments.Empty();
  const bool images = !HtmlImages.Empty();
  GMimeMultipart* root = NewMultipart(files ? "mixed" : "alternative");
  // Releases the root on every return. After success the message holds its own reference, so the
  // tree lives on.
  std::unique_ptr<GMimeMultipart, decltype(&g_object_unref)> owner(root, &g_object_unref);

  if (!files && !images) {
    AddText(root, "plain", PlainText);
    AddText(root, "html", Html);
  } else if (files && !images) {
    GMimeMultipart* alternative = NewMultipart("alternative");
    AddText(alternative, "plain", PlainText);
    AddText(alternative, "html", Html);
    AddChild(root, alternative);
  } else if (!files) {
    AddText(root, "plain", PlainText);
    GMimeMultipart* related = NewMultipart("related");
    AddText(related, "html", Html);
    for (const std::string& name : HtmlImages) {
      const std::string file = ImageFile(name, ImageFolder);
      if (file.empty()) continue;
      // The multipart is not yet attached to the root here, so the owner above would not release
      // it; the error path has to do so itself.
      if (Status s = AddFile(related, file, "inline", ContentIdOf(name, false)); !s) {
        g_object_unref(related);
        return s;
      }
    }
    AddChild(root, related);
  } else {
    GMimeMultipart* related = NewMultipart("related");
    GMimeMultipart* alternative = NewMultipart("alternative");
    AddText(alternative, "plain", PlainText);
    AddText(alternative, "html", Html);
    // The alternative goes in first because the first child of multipart/related is its main part,
    // which the images after it serve.
    AddChild(related, alternative);
    for (const std::string& name : HtmlImages) {
      std::string file = ImageFile(name, ImageFolder);
      if (file.empty()) file = name;  // no test here: an unreadable image fails the build
      if (Status s = AddFile(related, file, "inline", ContentIdOf(name, false)); !s) {
        g_object_unref(related);
        return s;
      }
    }
    AddChild(root, related);
  }
  if (files) {
    for (const std::string& file : Attachments) {
      if (Status s = AddFile(root, file, "attachment", ""); !s) return s;
    }
  }
  g_mime_message_set_mime_part(message.Tree().message, GMIME_OBJECT(root));
  return Status::Ok();
}

HtmlImagePlan PlanHtmlImages(const std::string& html, const std::string& imageFolder) {
  HtmlImagePlan plan;
  // Without an image folder nothing is inlined.
  const std::string folder = imageFolder.empty() ? std::string() : RealPath(imageFolder);
  std::string out;
  std::size_t pos = 0;
  // Lowering byte by byte keeps the length, so positions found in this copy are valid in the
  // original HTML, and SRC=" is found as well.
  const std::string lower = [&] {
    std::string l = html;
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  }();
  static const std::string kSrc = "src=\"";
  while (true) {
    const std::size_t at = lower.find(kSrc, pos);
    if (at == std::string::npos) break;
    const std::size_t start = at + kSrc.size();
    const std::size_t end = html.find('"', start);
    if (end == std::string::npos || end == start) break;  // an empty source ends the rewriting
    const std::string src = html.substr(start, end - start);
    // Copies up to and including the opening quote and leaves pos on the closing one, which the
    // next append takes along. For <img src="a.png"> at is 5, start 10 and end 15.
    out.append(html, pos, start - pos);
    pos = end;
    if (HasScheme(src)) {
      out += src;
      continue;
    }
    const std::string candidate = !src.empty() && src[0] == '/' ? src : WithSlash(imageFolder) + src;
    const std::string real = RealPath(candidate);
    // The resolved name is tested, so a link inside the folder that leads out of it is refused. An
    // empty folder makes InsideFolder false for each file.
    if (real.empty() || !FileExists(real) || !InsideFolder(real, folder)) {
      plan.Refused.push_back(src);
      out += src;
      continue;
    }
    if (plan.Images.IndexOf(real) < 0) plan.Images.Add(real);
    out += ContentIdOf(real, true);
  }
  out.append(html, pos, std::string::npos);
  plan.Html = out;
  return plan;
}

}  // namespace kv
