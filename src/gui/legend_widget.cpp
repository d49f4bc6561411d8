/*
 * Paints a caption and then each word of RowMarkLegend in that word's own colour, left to right,
 * on the parent's background. GetLabel gives the same caption and words as one text, joined by
 * single spaces.
 */
#include "gui/legend_widget.h"

#include <wx/dcclient.h>

#include "gui/row_marks.h"
#include "gui/wx_text.h"

namespace sarvoke {

LegendWidget::LegendWidget(wxWindow* parent, const wxString& name)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE,
               name) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &LegendWidget::OnPaint, this);
}

wxString LegendWidget::GetLabel() const {
  wxString all = ToWx("分享检查：");
  for (const RowMarkWord& w : RowMarkLegend()) all += " " + w.word;
  return all;
}

void LegendWidget::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  dc.SetFont(GetFont());
  const wxString caption = ToWx("分享检查：");
  // The caption's height sets one y for every word, so all of them share a baseline centred in the
  // widget.
  const int y = (GetClientSize().y - dc.GetTextExtent(caption).y) / 2;
  dc.SetTextForeground(GetParent()->GetForegroundColour());
  dc.DrawText(caption, 0, y);
  int x = dc.GetTextExtent(caption).x;
  // Words stand two spaces' width apart: with a 4-pixel space, each word starts 8 pixels after the
  // previous one ends.
  const int gap = dc.GetTextExtent(" ").x * 2;
  for (const RowMarkWord& w : RowMarkLegend()) {
    dc.SetTextForeground(w.colour);
    dc.DrawText(w.word, x, y);
    x += dc.GetTextExtent(w.word).x + gap;
  }
}

}  // namespace sarvoke
