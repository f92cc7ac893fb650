// The MIME builder and the plain text of HTML bodies, read back with Python's email package.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "foundation/mail/EmailBuilder.h"
#include "foundation/mail/HtmlToText.h"
#include "foundation/mail/MailText.h"
#include "mail/SmtpTestServer.h"

namespace kv {
namespace {

struct HtmlCase {
  // Becomes the last part of the test name, so it has to be unique in the suite and free of blanks
  // and punctuation.
  const char* name;
  const char* html;
  const char* text;
};

class HtmlToTextTest : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlToTextTest, GivesTheVisibleTextWithItsBreaks) {
  EXPECT_EQ(HtmlToPlainText(GetParam().html), GetParam().text);
}

// The rules behind the expected texts: runs of white space shrink to one blank except in pre, a
// new paragraph gives an empty line, table cells are joined by tabs and rows by line breaks. A
// link's target follows in angle brackets, unless the link text already is the target.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HtmlToTextTest,
    ::testing::Values(
        HtmlCase{"Paragraphs", "<html><body><p>Erster  Absatz\nweiter</p><p>Zweiter</p></body></html>",
                 "Erster Absatz weiter\n\nZweiter"},
        HtmlCase{"LineBreaks", "<html><body>Zeile 1<br>Zeile 2<br/>Zeile 3</body></html>", "Zeile 1\nZeile 2\nZeile 3"},
        HtmlCase{"ListItems", "<html><body><ul><li>eins</li><li>zwei</li></ul>Ende</body></html>",
                 "- eins\n- zwei\n\nEnde"},
        HtmlCase{"LinkTargets", "<html><body>Siehe <a href=\"https://example.org/x\">hier</a>.</body></html>",
                 "Siehe hier <https://example.org/x>."},
        HtmlCase{"LinkTextIsTarget", "<html><body><a href=\"https://a.de\">https://a.de</a></body></html>",
                 "https://a.de"},
        HtmlCase{"HeadScriptStyleHidden",
                 "<html><head><title>T</title><style>p{}</style></head><body><script>x=1</script>Text</body></html>",
                 "Text"},
        HtmlCase{"PreKeepsLines", "<html><body><pre>a  b\nc\n  d</pre></body></html>", "a  b\nc\n  d"},
        HtmlCase{"Umlauts", "<html><body><p>Grüße &amp; &auml;</p></body></html>", "Grüße & ä"},
        HtmlCase{"BrokenMarkup", "<html><body><p>offen<b>fett<p>neu</i></div>", "offenfett\n\nneu"},
        HtmlCase{"TableCells", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a\tb\nc"}),
    [](const auto& p) { return std::string(p.param.name); });

// Gives each test a private folder with two images below img and, outside it, a PDF, a text file,
// a link and a pipe. The tests fill a TEmailBuilder, and Roundtrip turns it into a written message
// whose structure can be compared.
class MailBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kv-mailbuild-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    dir_ = tmpl;
    ::mkdir((dir_ + "/img").c_str(), 0700);
    // The contents hold line breaks and zero bytes on purpose. They are passed with sizeof - 1 as
    // length, because a string built from the bare pointer would end at the first zero byte: kPdf
    // would shrink from 20 bytes to 9.
    static const char kPng[] = "\x89PNG\r\n\x1a\n-logo-";
    static const char kJpg[] = "\xff\xd8\xff-foto-\x00\x01";
    static const char kPdf[] = "%PDF-1.4\n\x00\xff binary\x00\x01";
    Write(dir_ + "/img/logo.png", std::string(kPng, sizeof kPng - 1));  // 14 bytes
    Write(dir_ + "/img/foto.jpg", std::string(kJpg, sizeof kJpg - 1));
    // Lies beside img, not in it, and serves as the target for paths and links that lead out of
    // the image folder.
    Write(dir_ + "/secret.txt", "geheim");
    Write(dir_ + "/Bericht.pdf", std::string(kPdf, sizeof kPdf - 1));  // 20 bytes
    // A link put in place of a chosen attachment, and a pipe that nobody writes.
    ASSERT_EQ(::symlink((dir_ + "/secret.txt").c_str(), (dir_ + "/link.pdf").c_str()), 0);
    // An ordinary open for reading would wait for a writer that never comes, so a build that tried
    // it would hang instead of failing.
    ASSERT_EQ(::mkfifo((dir_ + "/pipe").c_str(), 0600), 0);
  }
  void TearDown() override {
    std::error_code ec;
    // With an error code the call does not throw out of TearDown; a failure is reported as a
    // failed expectation that names the folder.
    std::filesystem::remove_all(dir_, ec);
    EXPECT_FALSE(ec) << dir_ << ": " << ec.message();
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The message written out and read back.
  std::map<std::string, std::string> Roundtrip(const TEmailBuilder& b, const std::string& subject = "Test") {
    // Sender, subject and recipient are set here, so a test only has to fill the builder.
    MimeMessage m;
    m.SetFrom("absender@example.org", "Jörg Müller");
    m.SetSubject(subject);
    m.AddRecipients(RecipientKind::To, "an@example.org");
    EXPECT_TRUE(b.BuildMessageParts(m).ok());
    const std::string file = dir_ + "/out.eml";
    EXPECT_TRUE(m.WriteToFile(file).ok());
    // The result is a flat map: "tree" describes the nesting, and "part.N." keys describe the leaf
    // parts, counted from 0 in tree order. Looking up a missing key with [] gives an empty string,
    // so a missing part fails the comparison and does not crash.
    return kv::test::SmtpTestServer::Inspect(file);
  }

  std::string dir_;
};

TEST_F(MailBuilderTest, ImagePlanRewritesOnlyFilesInsideTheImageFolder) {
  // One source for each outcome: the same image twice, a path that climbs out of the folder, an
  // absolute path, a web address and a missing file.
  const std::string html =
      "<html><body><img src=\"logo.png\"><IMG SRC=\"logo.png\"><img src=\"../secret.txt\">"
      "<img src=\"/etc/passwd\"><img src=\"https://example.org/a.png\"><img src=\"fehlt.png\"></body></html>";
  const HtmlImagePlan plan = PlanHtmlImages(html, dir_ + "/img/");
  // Both logo tags are rewritten, but the file is listed once, so it would be attached once. The
  // upper case of the second tag is kept.
  ASSERT_EQ(plan.Images.Count(), 1);
  EXPECT_EQ(plan.Images[0], dir_ + "/img/logo.png");
  EXPECT_NE(plan.Html.find("<img src=\"cid:logo.png\"><IMG SRC=\"cid:logo.png\">"), std::string::npos);
  EXPECT_NE(plan.Html.find("src=\"../secret.txt\""), std::string::npos);
  EXPECT_NE(plan.Html.find("src=\"/etc/passwd\""), std::string::npos);
  EXPECT_NE(plan.Html.find("src=\"https://example.org/a.png\""), std::string::npos);
  // The web address is left in place without being counted as refused; the local paths that cannot
  // be used are listed in the order they occur.
  EXPECT_EQ(plan.Refused, (std::vector<std::string>{"../secret.txt", "/etc/passwd", "fehlt.png"}));
}

TEST_F(MailBuilderTest, ImagePlanFollowsLinksBeforeTheFolderTest) {
  // The link sits inside img but its target does not, so the test of the folder has to use the
  // resolved path. The folder is also given without its closing slash here.
  ASSERT_EQ(::symlink((dir_ + "/secret.txt").c_str(), (dir_ + "/img/link.png").c_str()), 0);
  const HtmlImagePlan plan = PlanHtmlImages("<html><img src=\"link.png\"></html>", dir_ + "/img");
  EXPECT_EQ(plan.Images.Count(), 0);
  EXPECT_EQ(plan.Refused, (std::vector<std::string>{"link.png"}));
}

TEST_F(MailBuilderTest, WithoutAnImageFolderNothingIsInlined) {
  // The image exists and its path is complete, yet without a folder to compare against it is
  // refused.
  const HtmlImagePlan plan = PlanHtmlImages("<html><img src=\"" + dir_ + "/img/logo.png\"></html>", "");
  EXPECT_EQ(plan.Images.Count(), 0);
  EXPECT_EQ(plan.Refused.size(), 1u);
}

TEST_F(MailBuilderTest, AnEmptySourceEndsTheRewriting) {
  // logo.png would qualify, as the tests above show, but the empty source before it stops the
  // pass, so it keeps its plain name.
  const HtmlImagePlan plan =
      PlanHtmlImages("<html><img src=\"\"><img src=\"logo.png\"></html>", dir_ + "/img/");
  EXPECT_EQ(plan.Images.Count(), 0);
  EXPECT_NE(plan.Html.find("src=\"logo.png\""), std::string::npos);
}

TEST_F(MailBuilderTest, AlternativeLayoutWithUtf8TextAndEncodedHeaders) {
  TEmailBuilder b;
  b.PlainText.SetText("Grüße aus Köln\nZeile 2");
  b.Html.SetText("<html><body>Grüße</body></html>");
  // The subject and the sender's name hold characters outside ASCII. The inspector returns them
  // decoded, so they are compared as plain text.
  auto m = Roundtrip(b, "Prüfung: Öl & Straße");
  EXPECT_EQ(m["tree"], "multipart/alternative(text/plain,text/html)") << m["error"];
  EXPECT_EQ(m["subject"], "Prüfung: Öl & Straße");
  EXPECT_EQ(m["from"], "Jörg Müller <absender@example.org>");
  // The inspector gives a line break as a backslash and an n, hence the doubled backslash.
  EXPECT_EQ(m["part.0.text"], "Grüße aus Köln\\nZeile 2");
  EXPECT_EQ(m["part.0.charset"], "utf-8");
  EXPECT_EQ(m["part.0.cte"], "quoted-printable");
  EXPECT_EQ(m["part.1.text"], "<html><body>Grüße</body></html>");
  EXPECT_FALSE(m["date"].empty());
  EXPECT_FALSE(m["message-id"].empty());
}

TEST_F(MailBuilderTest, MixedLayoutCarriesAttachmentsByteForByte) {
  TEmailBuilder b;
  // Html stays unset, yet the tree still holds a text/html part beside the plain text. The
  // attachment is therefore part 2.
  b.PlainText.SetText("Text");
  b.Attachments.Add(dir_ + "/Bericht.pdf");
  auto m = Roundtrip(b);
  EXPECT_EQ(m["tree"], "multipart/mixed(multipart/alternative(text/plain,text/html),application/pdf)");
  EXPECT_EQ(m["part.2.filename"], "Bericht.pdf");
  EXPECT_EQ(m["part.2.disposition"], "attachment");
  EXPECT_EQ(m["part.2.cte"], "base64");
  // The size after decoding. The file has a zero byte after its first 9 bytes, so a cut there
  // would show.
  EXPECT_EQ(m["part.2.size"], "20");
}

TEST_F(MailBuilderTest, RelatedLayoutInlinesImagesByContentId) {
  TEmailBuilder b;
  b.ImageFolder = dir_ + "/img/";
  b.Html.SetText("<html><img src=\"cid:logo.png\"><img src=\"cid:foto.jpg\"></html>");
  // An image may be named relative to ImageFolder or by its full path. The content id is the bare
  // file name in both cases, which is what the cid: links in the HTML refer to.
  b.HtmlImages.Add("logo.png");
  b.HtmlImages.Add(dir_ + "/img/foto.jpg");
  b.HtmlImages.Add("fehlt.png");  // found under neither name: left out
  auto m = Roundtrip(b);
  EXPECT_EQ(m["tree"], "multipart/alternative(text/plain,multipart/related(text/html,image/png,image/jpeg))");
  EXPECT_EQ(m["part.2.cid"], "logo.png");
  EXPECT_EQ(m["part.2.disposition"], "inline");
  EXPECT_EQ(m["part.2.size"], "14");
  EXPECT_EQ(m["part.3.cid"], "foto.jpg");
}

TEST_F(MailBuilderTest, MixedAndRelatedLayout) {
  TEmailBuilder b;
  b.ImageFolder = dir_ + "/img/";
  b.Html.SetText("<html><img src=\"cid:logo.png\"></html>");
  b.HtmlImages.Add("logo.png");
  b.Attachments.Add(dir_ + "/Bericht.pdf");
  auto m = Roundtrip(b);
  // An attachment changes the nesting: without one, related sits inside alternative around the
  // HTML alone; with one, related encloses the whole alternative part, and mixed encloses both.
  EXPECT_EQ(m["tree"],
            "multipart/mixed(multipart/related(multipart/alternative(text/plain,text/html),image/png),application/pdf)");
}

struct BadFileCase {
  const char* name;
  const char* file;  // below the test folder
};

// MailBuilderTest already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MailBuilderBadFileTest : public MailBuilderTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(MailBuilderBadFileTest, AnAttachmentThatIsNoReadableFileFailsTheBuild) {
  TEmailBuilder b;
  // The link is refused although the file behind it is readable: the attachment itself has to be a
  // regular file.
  b.Attachments.Add(dir_ + "/" + GetParam().file);
  MimeMessage m;
  EXPECT_FALSE(b.BuildMessageParts(m).ok());
}

INSTANTIATE_TEST_SUITE_P(Files, MailBuilderBadFileTest,
                         ::testing::Values(BadFileCase{"Missing", "fehlt.pdf"}, BadFileCase{"Folder", "img"},
                                           BadFileCase{"LinkToAFile", "link.pdf"}, BadFileCase{"Pipe", "pipe"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MailTextTest, HeaderValuesLoseTheirLineBreaks) {
  // Line breaks are dropped, not replaced by a blank, so the two halves run together in one value.
  EXPECT_EQ(HeaderSafe("Betreff\r\nBcc: opfer@example.org"), "BetreffBcc: opfer@example.org");
  MimeMessage m;
  m.SetFrom("a@example.org", "Name\r\nX-Evil: 1");
  m.SetSubject("Hallo\nBcc: opfer@example.org");
  m.AddRecipients(RecipientKind::To, "an@example.org\r\nBcc: opfer@example.org");
  const Result<std::string> written = m.WriteToString();
  ASSERT_TRUE(written.ok());
  const std::string& text = written.value();
  // A header can only begin after a line break. The injected words may remain inside a value, but
  // must not start a line.
  EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
  EXPECT_EQ(text.find("\r\nX-Evil:"), std::string::npos);
  // The recipient field yields just the address before the line break; the one behind it does not
  // become a recipient.
  EXPECT_EQ(m.EnvelopeRecipients(), (std::vector<std::string>{"an@example.org"}));
}

TEST(MailTextTest, BccIsAnEnvelopeRecipientOnly) {
  MimeMessage m;
  m.SetFrom("a@example.org", "");
  m.AddRecipients(RecipientKind::To, "Erika Muster <an@example.org>; zwei@example.org");
  m.AddRecipients(RecipientKind::Bcc, "geheim@example.org, an@example.org");
  m.AddRecipients(RecipientKind::Cc, "kein-at; @x.de");
  const Result<std::string> written = m.WriteToString();
  ASSERT_TRUE(written.ok());
  const std::string& text = written.value();
  EXPECT_EQ(text.find("geheim@"), std::string::npos);
  EXPECT_EQ(m.EnvelopeRecipients(),
            (std::vector<std::string>{"an@example.org", "zwei@example.org", "geheim@example.org"}));
  // An entry without an at sign, or with nothing before it, is set aside here and does not reach
  // the envelope.
  EXPECT_EQ(m.InvalidAddresses(), (std::vector<std::string>{"kein-at", "@x.de"}));
}

TEST(MailTextTest, LoopbackHosts) {
  EXPECT_TRUE(IsLoopbackHost("127.0.0.1"));
  EXPECT_TRUE(IsLoopbackHost("127.1.2.3"));
  EXPECT_TRUE(IsLoopbackHost("localhost"));
  EXPECT_TRUE(IsLoopbackHost("::1"));
  EXPECT_FALSE(IsLoopbackHost("127.0.0.1.evil.example"));
  EXPECT_FALSE(IsLoopbackHost("mail.example.org"));
  EXPECT_FALSE(IsLoopbackHost("10.0.0.1"));
}

}  // namespace
}  // namespace kv
