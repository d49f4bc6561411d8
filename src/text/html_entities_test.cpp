/*
 * Runs DecodeHtmlEntities over a table of inputs and expected outputs. The rows cover named and
 * numeric references that become their characters, one outside code page 936 that becomes "?", and
 * inputs that must stay as written, among them a "&" byte that is the second half of a double-byte
 * character.
 */
#include "text/html_entities.h"

#include <gtest/gtest.h>

namespace sarvoke {
namespace {

TEST(HtmlEntities, ReferencesBecomeTheirCharacters) {
  struct Row {
    const char* label;
    Text in, want;
  } rows[] = {
      {"the five of markup", "C++ &amp; Qt &lt;b&gt; &quot;x&quot; &apos;y&apos;", "C++ & Qt <b> \"x\" 'y'"},
      {"a no-break space reads as a space", "a&nbsp;b", "a b"},
      {"decimal and hexadecimal", "&#20837;&#x95E8;&#X95E8;", "入门门"},
      {"named punctuation of Chinese text", "&ldquo;好&rdquo;&hellip;&mdash;", "“好”…—"},
      {"a character code page 936 lacks", "&#x1F600;", "?"},
      {"an unknown name stays", "&foo; &amp", "&foo; &amp"},
      {"a lone ampersand and a long run", "a & b &#1234567890123;", "a & b &#1234567890123;"},
      {"no control character, no surrogate, nothing past Unicode", "&#0;&#10;&#xD800;&#x110000;",
       "&#0;&#10;&#xD800;&#x110000;"},
      {"digits that are no number", "&#12a;&#x;&#;", "&#12a;&#x;&#;"},
      {"a double-byte character ending in 0x26 is no ampersand", "\x81\x26amp;", "\x81\x26amp;"},
      {"nothing to decode", "周杰伦 - 青花瓷", "周杰伦 - 青花瓷"},
  };
  for (const Row& r : rows) {
    // The label names the failing row, and EXPECT_EQ lets the loop go on to the rows after it.
    SCOPED_TRACE(r.label);
    EXPECT_EQ(DecodeHtmlEntities(r.in), r.want);
  }
}

}  // namespace
}  // namespace sarvoke
