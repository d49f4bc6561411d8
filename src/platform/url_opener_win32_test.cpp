// The hand-over to ShellExecuteW: a scheme that no program takes is a failure, so that the caller's
// fallback (the clipboard) runs.
#include <gtest/gtest.h>

#include "platform/url_opener.h"

namespace sarvoke {
namespace {

TEST(OpenUrlSystem, ASchemeThatNoProgramTakesIsAFailure) {
  // No download manager is installed here: the system answers SE_ERR_NOASSOC for their schemes.
  const char* rows[] = {
      "thunder://QUFodHRwOi8vZXhhbXBsZS5jb20vYS56aXBaWg==", "qqdl://aHR0cDovL2V4YW1wbGUuY29tL2EuemlwXQ==",
      "Flashget://W0ZMQVNIR0VUXWh0dHA6Ly9leGFtcGxlLmNvbS9hLnppcFtGTEFTSEdFVF0=&1926"};
  for (const char* address : rows) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(HandToSystemHandler(address));
    EXPECT_FALSE(OpenUrl(address));
  }
}

}  // namespace
}  // namespace sarvoke
