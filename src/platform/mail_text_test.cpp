#include "platform/mail_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sarvoke {
namespace {

// A multipart mail: `before` empty attachments, one text part saying "hello", `after` more attachments.
Bytes ManyParts(int before, int after) {
  std::string mail = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\npreamble\r\n";
  const std::string attachment = "--b\r\nContent-Type: application/octet-stream\r\n\r\nx\r\n";
  for (int i = 0; i < before; ++i) mail += attachment;
  mail += "--b\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\nhello\r\n";
  for (int i = 0; i < after; ++i) mail += attachment;
  mail += "--b--\r\n";
  return Bytes(mail.begin(), mail.end());
}

// GMime would build an object for each of thousands of parts: only the first few hundred are read.
TEST(MailText, OnlyTheFirstPartsOfAMailAreRead) {
  struct Row {
    const char* label;
    int before, after;
    Text text;
  } rows[] = {
      {"the text first, 5000 parts behind it", 0, 5000, "hello"},
      {"the text as part 400", 399, 0, "hello"},
      {"the text as the last part read", 499, 10, "hello"},
      {"the text behind 5000 parts", 5000, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(MailBodyText(ManyParts(r.before, r.after)), r.text);
  }
}

}  // namespace
}  // namespace sarvoke
