/*
 * Checks the conversion between plain protocol lines and their HTML form, in both directions.
 * Escaping turns markup characters and non-ASCII characters into entities, and framing adds one
 * line before and one after the escaped list. Stripping undoes both, so a list can pass through
 * the pair and come back equal.
 */
#include "tasks/protocol/ProtocolHtml.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(ProtocolHtml, EscapesMarkupAndNonAscii) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain 123", "plain 123"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a & b \"c\"", "a &amp; b &quot;c&quot;"},
      {"&amp;", "&amp;amp;"},
      {"Größe ¶", "Gr&#246;&#223;e &#182;"},
      {"\xE2\x82\xAC", "&#8364;"},                  // euro sign
      {"\xF0\x9F\x98\x80", "&#128512;"},            // four-byte sequence
      {"bad \xB6 byte", "bad \xB6 byte"},          // no UTF-8: passes unchanged
      {"</pre></body></html>", "&lt;/pre&gt;&lt;/body&gt;&lt;/html&gt;"},
  };
  // Both directions run over the same table, so a new row must be reversible: "&amp;" becomes
  // "&amp;amp;" and has to return as "&amp;", decoded once and not twice.
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlEscapeText(c.in), c.out) << c.in;
    EXPECT_EQ(HtmlUnescapeText(c.out), c.in) << c.out;
  }
}

TEST(ProtocolHtml, UnescapeLeavesOtherAmpersandsAlone) {
  EXPECT_EQ(HtmlUnescapeText("&nbsp; &#; &#xZZ; &#0; & &#x41;"), "&nbsp; &#; &#xZZ; &#0; & A");
}

TEST(ProtocolHtml, FrameAndStripRoundTrip) {
  StringList plain({"| Start <a href=x>", "R&D ö", ""});
  StringList l = plain;
  AddHtmlFrame(l);
  // Three plain lines plus the opening and the closing frame line give five, which puts the
  // closing line at index 4.
  ASSERT_EQ(l.Count(), 5);
  EXPECT_EQ(l[0], "<html><body><pre>");
  EXPECT_EQ(l[1], "| Start &lt;a href=x&gt;");
  EXPECT_EQ(l[4], "</pre></body></html>");
  EXPECT_TRUE(IsHtmlFramed(l));
  StripHtmlFrame(l);
  EXPECT_EQ(l, plain);
  StripHtmlFrame(l);  // a plain list stays as it is
  EXPECT_EQ(l, plain);
}

TEST(ProtocolHtml, StripRemovesFrameTextsOfUnframedListsIgnoringCase) {
  StringList l({"x<HTML><Body><PRE>y", "old", "z</pre></body></html>"});
  EXPECT_FALSE(IsHtmlFramed(l));
  StripHtmlFrame(l);
  EXPECT_EQ(l, StringList({"xy", "old", "z"}));
}

}  // namespace
}  // namespace kv
