#include "gui/label_widget.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>

namespace sarvoke {

LabelWidget::LabelWidget(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, name) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &LabelWidget::OnPaint, this);
}

void LabelWidget::SetLabel(const wxString& s) {
  if (s == text_) return;
  text_ = s;
  picture_ = wxBitmap();
  Refresh();
}

// The label paints every pixel of itself, so the colours are only kept for its paint: handing them to
// the toolkit's style as well would have it work out the widget's style again for nothing.
bool LabelWidget::SetForegroundColour(const wxColour& c) {
  picture_ = wxBitmap();
  if (!wxWindowBase::SetForegroundColour(c)) return false;
  Refresh();
  return true;
}

bool LabelWidget::SetBackgroundColour(const wxColour& c) {
  picture_ = wxBitmap();
  if (!wxWindowBase::SetBackgroundColour(c)) return false;
  Refresh();
  return true;
}

bool LabelWidget::SetFont(const wxFont& font) {
  picture_ = wxBitmap();
  return wxWindow::SetFont(font);
}

void LabelWidget::SetTextPlace(int x, int width) {
  if (x == textX_ && width == textWidth_) return;
  const int h = GetClientSize().y;
  wxRect dirty(textX_, 0, textWidth_ < 0 ? GetClientSize().x : textWidth_, h);
  textX_ = x;
  textWidth_ = width;
  dirty.Union(wxRect(textX_, 0, std::max(textWidth_, 0), h));
  RefreshRect(dirty, false);
}

wxRect LabelWidget::TextRect() const {
  return wxRect(textX_, 0, textWidth_ < 0 ? GetClientSize().x : textWidth_, GetClientSize().y);
}

// The text is laid out and drawn once into a picture; a paint only copies the picture. The picture spans
// at most a few thousand pixels of the text, around the part in view: a headline can be wider than the
// 32767 pixels that a picture may have, and only the part in view is ever seen.
void LabelWidget::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  const wxColour back = UseBgCol() ? GetBackgroundColour() : GetParent()->GetBackgroundColour();
  const int textWidth = textWidth_ < 0 ? size.x : std::max(textWidth_, 0);
  const int span = std::min(textWidth, std::max(kPictureSpan, 2 * size.x));
  // The part in view, in the text's own coordinates.
  const int viewFrom = std::clamp(-textX_, 0, textWidth);
  const int viewTo = std::clamp(size.x - textX_, viewFrom, textWidth);
  if (!picture_.IsOk() || picture_.GetSize() != wxSize(std::max(span, 1), std::max(size.y, 1)) ||
      pictureBack_ != back || viewFrom < pictureFrom_ || viewTo > pictureFrom_ + span) {
    // From the part in view on, as the text moves left; never past the text's end.
    pictureFrom_ = std::max(0, std::min(viewFrom, textWidth - span));
    picture_ = wxBitmap(std::max(span, 1), std::max(size.y, 1));
    pictureBack_ = back;
    wxMemoryDC memory(picture_);
    memory.SetBackground(wxBrush(back));
    memory.Clear();
    memory.SetFont(GetFont());
    memory.SetTextForeground(GetForegroundColour());
    const wxSize extent = memory.GetTextExtent(text_.empty() ? wxString("X") : text_);
    memory.DrawText(text_, -pictureFrom_, (size.y - extent.y) / 2);
  }
  dc.SetBackground(wxBrush(back));
  if (textWidth_ >= 0) dc.Clear();
  dc.DrawBitmap(picture_, textX_ + pictureFrom_, 0);
}

}  // namespace sarvoke
