// The window tests' main, on every system: the tests run inside the toolkit's message loop, as the
// program's handlers do, each closing the windows it opened.
//
//   int main(int argc, char** argv) { return sarvoke::test::RunTestsInsideTheLoop(argc, argv); }
#pragma once

#include <gtest/gtest.h>
#include <wx/wx.h>

#include <cstdio>

namespace sarvoke::test {

class TestsApp : public wxApp {
 public:
  bool OnInit() override {
    SetExitOnFrameDelete(false);  // each test closes its own window
    return true;
  }
};

inline int RunTestsInsideTheLoop(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxApp::SetInstance(new TestsApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "window tests: the toolkit could not start (no display?)\n");
    return 1;
  }
  int result = 1;
  wxTheApp->CallAfter([&] {
    result = RUN_ALL_TESTS();
    wxTheApp->ExitMainLoop();
  });
  wxTheApp->OnRun();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}

}  // namespace sarvoke::test
