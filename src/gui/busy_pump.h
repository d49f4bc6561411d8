// Keeping handlers in order: while one runs, user input to the main window is swallowed (Esc gives up
// the handler's wait instead).
#pragma once

#include <wx/eventfilter.h>

namespace sarvoke {

class MainFrame;

class InputBlocker : public wxEventFilter {
 public:
  explicit InputBlocker(MainFrame* frame) : frame_(frame) {}
  int FilterEvent(wxEvent& event) override;

 private:
  MainFrame* frame_;
};

}  // namespace sarvoke
