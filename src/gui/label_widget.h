// A label of the window: its text drawn centred vertically, in a window of its own so that it takes mouse
// clicks and can slide over its neighbours (the news ticker).
#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

namespace sarvoke {

class LabelWidget : public wxWindow {
 public:
  LabelWidget(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size);
  void SetLabel(const wxString& s) override;
  wxString GetLabel() const override { return text_; }
  bool AcceptsFocus() const override { return false; }
  bool SetForegroundColour(const wxColour& c) override;
  bool SetBackgroundColour(const wxColour& c) override;
  bool SetFont(const wxFont& font) override;
  // Where the text stands inside the widget, for a label that moves along a row of its own (the news
  // ticker): the widget keeps its place and only the text's old and new places are painted again.
  // Moving a widget fifty times a second would have the toolkit lay out the whole window each time.
  // A width of -1 is the whole widget.
  void SetTextPlace(int x, int width);
  // Where the text stands inside the widget.
  wxRect TextRect() const;

 private:
  void OnPaint(wxPaintEvent&);

  static constexpr int kPictureSpan = 4096;
  wxString text_;
  wxBitmap picture_;
  int pictureFrom_ = 0;  // where the picture starts in the text
  wxColour pictureBack_;
  int textX_ = 0;
  int textWidth_ = -1;  // -1: the whole widget
};

}  // namespace sarvoke
