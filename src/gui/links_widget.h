// The small HTML box of the top row: its links drawn side by side, separated by "|", each reported when
// clicked. Drawn by itself, as a whole HTML window costs more at start-up than the rest of the top row.
#pragma once

#include <wx/window.h>

#include <functional>
#include <utility>
#include <vector>

namespace sarvoke {

class LinksWidget : public wxWindow {
 public:
  LinksWidget(wxWindow* parent, const wxString& name, const wxPoint& pos, const wxSize& size);
  void SetLinks(const std::vector<wxString>& captions);
  // `f` gets the index of the link clicked.
  void OnClick(std::function<void(int)> f) { onClick_ = std::move(f); }
  // The captions joined by "|".
  wxString GetLabel() const override;
  bool AcceptsFocus() const override { return false; }

 private:
  // The left edge and width of each caption, measured when first needed (the first paint or click), not
  // while the window is being made.
  const std::vector<std::pair<int, int>>& Spans() const;
  int LinkAt(const wxPoint& p) const;  // -1 where no link is
  void OnPaint(wxPaintEvent&);

  std::vector<wxString> captions_;
  mutable std::vector<std::pair<int, int>> spans_;
  mutable bool measured_ = false;
  std::function<void(int)> onClick_;
};

}  // namespace sarvoke
