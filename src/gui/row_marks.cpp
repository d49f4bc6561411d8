/*
 * Maps each row mark to a text colour, a tooltip word and a legend entry, with the colours defined
 * once so the legend and the rows agree. ListRowAt hit-tests only the rows near the visible page.
 */
#include "gui/row_marks.h"

#include <wx/listctrl.h>

#include <algorithm>

#include "gui/main_frame.h"
#include "gui/wx_text.h"

namespace sarvoke {
namespace {

// A share behind an extraction code is there, but not for everyone: amber, between alive and dead.
const wxColour kLockedColour(0xB0, 0x5C, 0x00);
const wxColour kAliveColour(0x1E, 0x7B, 0x34);

}  // namespace

// None and Unknown fall through and keep `normal`.
wxColour RowMarkColour(RowMark mark, const wxColour& normal) {
  switch (mark) {
    case RowMark::Alive:
      return kAliveColour;
    case RowMark::Dead:
      return DeadRowColour();
    case RowMark::Locked:
      return kLockedColour;
    case RowMark::None:
    case RowMark::Unknown:
      break;
  }
  return normal;
}

wxString RowMarkTip(RowMark mark) {
  switch (mark) {
    case RowMark::Alive:
      return ToWx("分享有效");
    case RowMark::Dead:
      return ToWx("该分享已失效");
    case RowMark::Locked:
      return ToWx("需要提取码");
    case RowMark::None:
    case RowMark::Unknown:
      break;
  }
  return wxString();
}

std::vector<RowMarkWord> RowMarkLegend() {
  return {
      {ToWx("有效"), kAliveColour}, {ToWx("需要提取码"), kLockedColour}, {ToWx("已失效"), DeadRowColour()}};
}

int ListRowAt(wxListCtrl* list, const wxPoint& at, int* column) {
  // The top item is clamped at 0. Only the page's rows plus two more are tried, for rows cut at
  // the edges: with top 40, 20 per page and 100 rows, rows 40 to 61.
  const long first = std::max(0L, list->GetTopItem());
  const long last = std::min<long>(list->GetItemCount(), first + list->GetCountPerPage() + 2);
  for (long i = first; i < last; ++i) {
    wxRect rect;
    if (!list->GetItemRect(i, rect) || !rect.Contains(at)) continue;
    if (column) {
      // The row's rectangle starts where the first column does, scrolled or not.
      *column = -1;
      // Widths 100 and 150 with rect.x -30: at.x 90 passes 70, stops below 220, column 1. A point
      // right of the last column leaves -1.
      int x = rect.x;
      for (int c = 0; c < list->GetColumnCount(); ++c) {
        x += list->GetColumnWidth(c);
        if (at.x < x) {
          *column = c;
          break;
        }
      }
    }
    // The first row whose rectangle holds the point wins.
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace sarvoke
