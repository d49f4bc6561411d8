// The news ticker's headline in the real window with a caption far wider than the toolkit draws in one
// piece (its pictures stop at 32767 pixels), and the toolkit's own checks in a release build: a failed one
// goes to standard error instead of a dialog that the user would have to answer.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <cstdio>
#include <set>
#include <string>

#include "app/app.h"
#include "gui/main_frame.h"
#include "gui/window_layout.h"
#include "gui/wx_text.h"
#include "gui_test_support.h"
#include "ticker/ticker.h"

namespace sarvoke {
namespace {

using test::PumpFor;
using test::PumpUntil;

constexpr char kHeadline[] = "滚动条";

// What the toolkit's checks said while a test ran, instead of a dialog.
std::vector<wxString> gFailedChecks;
void RecordFailedCheck(const wxString& file, int line, const wxString&, const wxString& cond,
                       const wxString& msg) {
  gFailedChecks.push_back(file + ":" + wxString::Format("%d", line) + ": " + cond + " " + msg);
}

// 2800 Chinese characters: with the ticker's 6.08 pixels a byte, 34048 pixels wide.
Text LongTitle() {
  Text title;
  for (int i = 0; i < 2800; ++i) title += "新";
  return title;
}

class WindowHeadline : public testing::Test {
 protected:
  void SetUp() override {
    dir = test::MakeTempDirectory();
    app = CreateApp(dir);
    app->workersAtStart = false;
    frame = OpenMainWindow(app);
    ASSERT_TRUE(frame);
    gFailedChecks.clear();
    previous = wxSetAssertHandler(RecordFailedCheck);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    PumpFor(200);
    label = ControlWidget(frame, kHeadline);
    ASSERT_TRUE(label);
  }
  void TearDown() override {
    if (frame) frame->Close();
    PumpUntil([&] { return !frame; });
    ProgramExit(*app);
    wxSetAssertHandler(previous);
  }
  // How many colours the headline's row shows on the screen where its text stands.
  int ColoursOfVisibleText(const std::string& shotName) {
    const std::string shot = test::SaveScreenshot(shotName);
    wxLogNull quiet;  // a picture that could not be taken fails the check, without a dialog
    wxImage screen;
    if (shot.empty() || !screen.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG)) return 0;
    wxRect text = LabelTextRect(label);
    text.Intersect(wxRect(wxPoint(0, 0), label->GetClientSize()));
    const wxPoint at = label->ClientToScreen(text.GetPosition());
    std::set<unsigned> colours;
    for (int y = at.y; y < at.y + text.height && y < screen.GetHeight(); ++y)
      for (int x = at.x; x < at.x + text.width && x < screen.GetWidth(); ++x)
        colours.insert(screen.GetRed(x, y) << 16 | screen.GetGreen(x, y) << 8 | screen.GetBlue(x, y));
    return static_cast<int>(colours.size());
  }

  std::string dir;
  std::shared_ptr<App> app;
  wxWeakRef<wxFrame> frame;
  wxWindow* label = nullptr;
  wxAssertHandler_t previous = nullptr;
};

TEST_F(WindowHeadline, ACaptionWiderThanTheToolkitDrawsShowsAndScrollsAndTheWindowCloses) {
  const Text caption = LongTitle() + " 点击：12 评论：3";
  const int width = TickerWidth(caption);
  ASSERT_GT(width, 32767);
  const int row = label->GetClientSize().x;
  // Where the text really ends: the ticker's width is reckoned from its bytes.
  const int drawn = label->GetTextExtent(ToWx(caption)).x;
  // The model counts in the design's pixels.
  const double s = WindowScale(frame);
  const int endLeft = static_cast<int>((row - drawn) / s);
  app->window.SetText(kHeadline, caption);
  app->window.SetWidth(kHeadline, width);
  struct Row {
    const char* label;
    int left;
    const char* shot;
  } rows[] = {
      {"its start at the right of the row", 400, "window-long-headline-start.png"},
      {"its middle across the row", -width / 2, "window-long-headline-middle.png"},
      {"its end in the row", endLeft, "window-long-headline-end.png"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    app->window.SetLeft(kHeadline, r.left);
    const wxRect want(Scaled(r.left, s), 0, Scaled(r.left + width, s) - Scaled(r.left, s),
                      label->GetClientSize().y);
    EXPECT_TRUE(PumpUntil([&] { return LabelTextRect(label) == want; }));
    EXPECT_GT(ColoursOfVisibleText(r.shot), 2) << "no text where the headline stands";
  }
  // The timer moves it as it does every headline.
  app->window.SetTimerPeriod("广告时钟", 20);
  EXPECT_TRUE(PumpUntil([&] { return LabelTextRect(label).x < Scaled(endLeft, s); }));
  EXPECT_TRUE(gFailedChecks.empty()) << gFailedChecks.front();
  frame->Close();
  EXPECT_TRUE(PumpUntil([&] { return !frame; }));
}

TEST_F(WindowHeadline, APostWithAHugeTitleShowsAsAnyOther) {
  {
    std::lock_guard lock(app->ticker.mutex);
    app->ticker.posts = {{"12", "http://example.org/1", LongTitle(), "3"}};
    app->ticker.current = 1;
  }
  ShowTickerPost(*app);
  app->window.SetTimerPeriod("广告时钟", 20);
  PumpFor(300);
  const Text caption = app->window.GetText(kHeadline);
  const double s = WindowScale(frame);
  // Shown once the window has had the time to show it, however loaded the machine.
  const auto shownWidth = [&] {
    const int left = app->window.GetLeft(kHeadline);
    return Scaled(left + TickerWidth(caption), s) - Scaled(left, s);
  };
  EXPECT_TRUE(PumpUntil([&] { return LabelTextRect(label).width == shownWidth(); }))
      << LabelTextRect(label).width << " against " << shownWidth();
  EXPECT_GT(ColoursOfVisibleText("window-huge-title.png"), 2);
  EXPECT_TRUE(gFailedChecks.empty()) << gFailedChecks.front();
  frame->Close();
  EXPECT_TRUE(PumpUntil([&] { return !frame; }));
}

#ifdef NDEBUG
// Answers "continue" to any dialog that comes up while it runs, and counts them.
gboolean AnswerDialogs(gpointer count) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      ++*static_cast<int*>(count);
      gtk_dialog_response(GTK_DIALOG(w->data), 1);
    }
  }
  g_list_free(windows);
  return G_SOURCE_CONTINUE;
}

TEST(ToolkitChecks, AFailedOneInAReleaseBuildGoesToStandardErrorOnceAndShowsNoDialog) {
  PrepareToolkit();
  int dialogs = 0;
  const guint watch = g_timeout_add(50, AnswerDialogs, &dialogs);
  std::fflush(stderr);
  FILE* captured = std::tmpfile();
  ASSERT_TRUE(captured);
  const int saved = dup(2);
  dup2(fileno(captured), 2);
  // A message of this run's own, so that the test may run again in the same process.
  static int runs = 0;
  const std::string line = "a check that fails while painting, run " + std::to_string(++runs);
  for (int i = 0; i < 3; ++i) wxFAIL_MSG(wxString::FromUTF8(line));
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  g_source_remove(watch);
  std::string said(4096, '\0');
  std::rewind(captured);
  said.resize(std::fread(said.data(), 1, said.size(), captured));
  std::fclose(captured);
  EXPECT_EQ(dialogs, 0);
  ASSERT_NE(said.find(line), std::string::npos) << said;
  EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << "one line for each place: " << said;
}
#endif

}  // namespace
}  // namespace sarvoke
