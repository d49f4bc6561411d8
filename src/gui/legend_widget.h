// The legend of the result list's row colours, drawn below the list: each word in the colour of the rows
// it names.
#pragma once

#include <wx/window.h>

namespace sarvoke {

class LegendWidget : public wxWindow {
 public:
  LegendWidget(wxWindow* parent, const wxString& name);
  bool AcceptsFocus() const override { return false; }
  // The words, as one text.
  wxString GetLabel() const override;

 private:
  void OnPaint(wxPaintEvent&);
};

}  // namespace sarvoke
