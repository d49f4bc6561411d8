/*
 * Draws a row of captions as underlined blue links, separated by "|" in the parent's text colour,
 * and reports the one clicked. SetLinks stores the captions and marks the spans stale. Spans
 * measures them lazily, and painting, the hand cursor and clicks all read the same spans, so a
 * click lands exactly where a caption was drawn. A left button release over a link calls the
 * OnClick callback with its index, when one is set.
 */
#include "gui/links_widget.h"

#include <wx/dcclient.h>

namespace sarvoke {

LinksWidget::LinksWidget(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, name) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &LinksWidget::OnPaint, this);
  Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
    e.Skip();
    SetCursor(LinkAt(e.GetPosition()) >= 0 ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    e.Skip();
    const int index = LinkAt(e.GetPosition());
    if (index >= 0 && onClick_) onClick_(index);
  });
}

void LinksWidget::SetLinks(const std::vector<wxString>& captions) {
  // The same captions keep their spans and skip a repaint.
  if (captions == captions_) return;
  captions_ = captions;
  measured_ = false;
  Refresh();
}

wxString LinksWidget::GetLabel() const {
  wxString all;
  for (std::size_t i = 0; i < captions_.size(); ++i) all += (i > 0 ? "|" : "") + captions_[i];
  return all;
}

// Where each caption and separator goes, from the left edge.
const std::vector<std::pair<int, int>>& LinksWidget::Spans() const {
  if (measured_) return spans_;
  measured_ = true;
  spans_.clear();
  // Measured by the window, without a device context of its own: the text is laid out as the theme's
  // widgets lay theirs, with the fonts they have loaded.
  int x = 0;
  for (std::size_t i = 0; i < captions_.size(); ++i) {
    // Each caption after the first leaves room for a separator: "A" 10 px and "B" 12 px wide, with
    // "|" 4 px wide, give spans (0,10) and (14,12).
    if (i > 0) x += GetTextExtent("|").x;
    const int width = GetTextExtent(captions_[i]).x;
    spans_.push_back({x, width});
    x += width;
  }
  return spans_;
}

int LinksWidget::LinkAt(const wxPoint& p) const {
  const auto& spans = Spans();
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Only x is tested, so any height inside the widget counts.
    if (p.x >= spans[i].first && p.x < spans[i].first + spans[i].second) return static_cast<int>(i);
  }
  return -1;
}

void LinksWidget::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  wxFont font = GetFont();
  const int y = (GetClientSize().y - dc.GetTextExtent("X").y) / 2;
  const auto& spans = Spans();
  for (std::size_t i = 0; i < captions_.size() && i < spans.size(); ++i) {
    if (i > 0) {
      dc.SetFont(font);
      dc.SetTextForeground(GetParent()->GetForegroundColour());
      // Drawn in the gap that Spans left just before the caption.
      dc.DrawText("|", spans[i].first - dc.GetTextExtent("|").x, y);
    }
    // Underlined returns a copy, so `font` stays plain for the next separator.
    dc.SetFont(font.Underlined());
    dc.SetTextForeground(*wxBLUE);
    dc.DrawText(captions_[i], spans[i].first, y);
  }
}

}  // namespace sarvoke
