// The result list's rows as the background check marks them: each mark its own colour and a tooltip that
// says what was found, a tooltip with the whole text of a cell the column cuts, and the legend below.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <set>

#include "app/app.h"
#include "gui/main_frame.h"
#include "gui/wx_text.h"
#include "gui_test_support.h"

namespace sarvoke {
namespace {

using test::PumpFor;
using test::PumpUntil;
using test::U8;

constexpr char kList[] = "超级列表框1";

TEST(WindowRows, EachMarkHasItsColourAndItsTooltipAndCutCellsShowWhole) {
  auto app = CreateApp(test::MakeTempDirectory());
  app->workersAtStart = false;  // no mailbox here
  wxWeakRef<wxFrame> frame = OpenMainWindow(app);
  ASSERT_TRUE(frame);
  ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
  auto* list = dynamic_cast<wxListCtrl*>(ControlWidget(frame, kList));
  ASSERT_TRUE(list);
  const Text longName = "一个很长很长很长很长很长很长很长很长的文件名 with Latin words (副本).txt";
  struct Row {
    const char* label;
    RowMark mark;
    Text name;
    const char8_t* tip;  // the whole tooltip
  } rows[] = {
      {"alive", RowMark::Alive, "a.txt", u8"分享有效"},
      {"dead", RowMark::Dead, "b.txt", u8"该分享已失效"},
      {"locked", RowMark::Locked, "c.txt", u8"需要提取码"},
      {"no answer", RowMark::Unknown, "d.txt", u8""},
      {"not checked, its name cut by the column", RowMark::None, longName, nullptr},
      {"locked, its name cut by the column", RowMark::Locked, longName, nullptr},
  };
  WindowModel& w = app->window;
  // The generation is read once, before any row is appended, and every MarkRow call below must
  // accept it, so appending rows to this list must not make that generation stale.
  const unsigned generation = w.RowsGeneration(kList);
  for (const Row& r : rows) {
    const int row = w.AppendRow(kList);
    w.SetCell(kList, row, 0, r.name);
    w.SetCell(kList, row, 1, "1.0M");
    // Rows meant as None are simply left unmarked rather than marked with None.
    if (r.mark != RowMark::None) ASSERT_TRUE(w.MarkRow(kList, row, r.mark, generation));
  }
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == static_cast<int>(std::size(rows)); }));
  PumpFor(200);

  std::set<unsigned> colours;
  wxUIActionSimulator sim;
  // For each row the pointer rests 20 pixels into its first cell, and after 150 ms the tooltip is
  // read from whichever child of the list carries one; if several do, the last non-empty one wins.
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.label);
    wxRect cell;
    ASSERT_TRUE(list->GetItemRect(i, cell));
    sim.MouseMove(list->ClientToScreen(wxPoint(cell.x + 20, cell.y + cell.height / 2)));
    PumpFor(150);
    wxString tip;
    for (wxWindow* child : list->GetChildren()) {
      if (!child->GetToolTipText().empty()) tip = child->GetToolTipText();
    }
    const wxString mark = r.mark == RowMark::Locked ? U8(u8"需要提取码") : wxString();
    // A row with a fixed tip expects exactly that text, so the "no answer" row expects an empty
    // tooltip; a cut name expects the whole name, followed by a newline and 需要提取码 when the row is
    // locked.
    const wxString want = r.tip ? U8(r.tip) : ToWx(r.name) + (mark.empty() ? "" : "\n" + mark);
    EXPECT_EQ(tip, want);
    // Only these three marks get a colour of their own: it must differ from the list's foreground,
    // and the dead row's must equal DeadRowColour().
    if (r.mark == RowMark::Alive || r.mark == RowMark::Dead || r.mark == RowMark::Locked) {
      const wxColour c = list->GetItemTextColour(i);
      ASSERT_TRUE(c.IsOk());
      EXPECT_NE(c, list->GetForegroundColour());
      if (r.mark == RowMark::Dead) EXPECT_EQ(c, DeadRowColour());
      colours.insert(c.GetRGB());
    }
  }
  // The set holds one RGB value per marked row, so a size of 3 shows that alive, dead and locked
  // differ from each other.
  EXPECT_EQ(colours.size(), 3u) << "alive, dead and locked each look their own";
  // A short cell of an unmarked row has no tooltip at all.
  wxRect sizeCell;
  // Row 4 is the unchecked long-name row; the pointer goes 10 pixels past column 0's width into
  // its short size cell "1.0M".
  ASSERT_TRUE(list->GetItemRect(4, sizeCell));
  sim.MouseMove(list->ClientToScreen(wxPoint(sizeCell.x + list->GetColumnWidth(0) + 10, sizeCell.y + 4)));
  PumpFor(150);
  for (wxWindow* child : list->GetChildren()) EXPECT_TRUE(child->GetToolTipText().empty());

  wxWindow* legend = ControlWidget(frame, kRowMarkLegendName);
  ASSERT_TRUE(legend);
  EXPECT_TRUE(legend->IsShownOnScreen());
  for (const char8_t* word : {u8"有效", u8"需要提取码", u8"已失效"})
    EXPECT_TRUE(legend->GetLabel().Contains(U8(word)));
  frame->Close();
  PumpUntil([&] { return !frame; });
  ProgramExit(*app);
}

// The width of the vertical scrollbar that the list draws (0 where it draws none, or only under the mouse).
int DrawnScrollbarWidth(wxWindow* window) {
  // Each level adds its own bar only when it is a GtkScrolledWindow without overlay scrolling
  // whose vertical bar is mapped; the result is the widest bar found anywhere in the wx subtree.
  int widest = 0;
  GtkWidget* widget = window->GetHandle();
  if (widget && GTK_IS_SCROLLED_WINDOW(widget) &&
      !gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(widget))) {
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(widget));
    if (bar && gtk_widget_get_mapped(bar)) widest = gtk_widget_get_allocated_width(bar);
  }
  for (wxWindow* child : window->GetChildren()) widest = std::max(widest, DrawnScrollbarWidth(child));
  return widest;
}

TEST(WindowRows, TheListShowsItsScrollbarOnceItHoldsMoreRowsThanFit) {
  auto app = CreateApp(test::MakeTempDirectory());
  app->workersAtStart = false;  // no mailbox here
  wxWeakRef<wxFrame> frame = OpenMainWindow(app);
  ASSERT_TRUE(frame);
  ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
  auto* list = dynamic_cast<wxListCtrl*>(ControlWidget(frame, kList));
  ASSERT_TRUE(list);
  struct Case {
    const char* label;
    int rows;
    bool bar;
  } cases[] = {{"a few rows", 3, false}, {"more rows than fit", 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The list is emptied before each case, so the item count and the bar reflect only that case's
    // rows.
    app->window.DeleteAllRows(kList);
    for (int i = 0; i < c.rows; ++i) app->window.SetCell(kList, app->window.AppendRow(kList), 0, "x.txt");
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == c.rows; }));
    // The extra wait gives the bar time to be mapped and sized after the rows arrive.
    PumpFor(300);
    EXPECT_EQ(DrawnScrollbarWidth(list) > 0, c.bar);
  }
  frame->Close();
  PumpUntil([&] { return !frame; });
  ProgramExit(*app);
}

}  // namespace
}  // namespace sarvoke
