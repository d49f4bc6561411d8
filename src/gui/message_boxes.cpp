// Message boxes and the save dialog: on the GUI thread at once, and from workers one after another once
// no handler runs.
#include "gui/message_boxes.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "gui/main_frame_class.h"
#include "gui/wx_text.h"

namespace sarvoke {

void ShowProgramMessageBox(wxWindow* parent, const Text& message) {
  wxMessageDialog dialog(parent, ToWx(message), ToWx(kMessageBoxTitle), wxOK | wxICON_NONE | wxCENTRE);
  // The program speaks Chinese whatever the locale.
  dialog.SetOKLabel(ToWx("确定"));
  dialog.ShowModal();
}

void MainFrame::ShowMessageBoxNow(const Text& message) {
  // The box answers the wait: the busy status goes with it, and comes back should the handler wait again.
  EndBusy();
  ShowProgramMessageBox(this, message);
}

std::string MainFrame::AskSaveFileNameNow(const Text& title, const Text& suggestedName) {
  const bool busy = busyShown_;
  if (busy) wxEndBusyCursor();
  wxFileDialog dialog(this, ToWx(title), wxString(), ToWx(suggestedName), "CSV (*.csv)|*.csv|*.*|*.*",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  const bool chosen = dialog.ShowModal() == wxID_OK;
  if (busy) wxBeginBusyCursor();
  return chosen ? dialog.GetPath().utf8_string() : std::string();
}

int MainFrame::AskChoiceNow(const Text& question, const Text& first, const Text& second) {
  const bool busy = busyShown_;
  if (busy) wxEndBusyCursor();
  wxMessageDialog dialog(this, ToWx(question), ToWx(kMessageBoxTitle),
                         wxYES_NO | wxCANCEL | wxICON_NONE | wxCENTRE);
  dialog.SetYesNoCancelLabels(ToWx(first), ToWx(second), ToWx("取消"));
  const int answer = dialog.ShowModal();
  if (busy) wxBeginBusyCursor();
  return answer == wxID_YES ? 0 : answer == wxID_NO ? 1 : -1;
}

void MainFrame::ShowQueuedBoxes() {
  // A worker's box waits for the running handler, and boxes come one after another.
  if (handlerDepth_ > 0 || showingBox_ || shutDown_) return;
  showingBox_ = true;
  for (;;) {
    std::shared_ptr<PendingBox> box;
    {
      std::lock_guard lock(bridge_->mutex);
      if (bridge_->boxes.empty()) break;
      box = bridge_->boxes.front();
      bridge_->boxes.pop_front();
    }
    ShowMessageBoxNow(box->message);
    {
      std::lock_guard lock(bridge_->mutex);
      box->done = true;
    }
    bridge_->boxDone.notify_all();
    if (shutDown_) break;
  }
  showingBox_ = false;
}

}  // namespace sarvoke
