// Running a handler: user input is swallowed while it runs, the window keeps painting and says it is busy
// while the handler waits, and what arrived meanwhile runs afterwards.
#include "gui/busy_pump.h"

#include <wx/listctrl.h>
#include <wx/wx.h>

#include "gui/html_view_module.h"
#include "gui/label_widget.h"
#include "gui/main_frame_class.h"
#include "gui/wx_text.h"
#include "platform/event_pump.h"

namespace sarvoke {
namespace {

// The controls whose handlers search; their busy status says so.
bool IsSearchControl(const Text& name) {
  return name == "按钮1" || name == "编辑框1" || name == "按钮2" || name == "按钮3";
}

bool IsUserInput(wxEventType t) {
  return t == wxEVT_KEY_DOWN || t == wxEVT_KEY_UP || t == wxEVT_CHAR || t == wxEVT_CHAR_HOOK ||
         t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_UP || t == wxEVT_LEFT_DCLICK || t == wxEVT_RIGHT_DOWN ||
         t == wxEVT_RIGHT_UP || t == wxEVT_RIGHT_DCLICK || t == wxEVT_MIDDLE_DOWN || t == wxEVT_MIDDLE_UP ||
         t == wxEVT_MIDDLE_DCLICK || t == wxEVT_AUX1_DOWN || t == wxEVT_AUX2_DOWN || t == wxEVT_MOUSEWHEEL ||
         t == wxEVT_CONTEXT_MENU || t == wxEVT_BUTTON || t == wxEVT_CHOICE ||
         t == wxEVT_LIST_ITEM_ACTIVATED || t == HtmlLinkClickedEventType();
}

}  // namespace

int InputBlocker::FilterEvent(wxEvent& event) {
  if (!frame_->BlocksInput() || !IsUserInput(event.GetEventType())) return Event_Skip;
  wxWindow* w = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (!w || wxGetTopLevelParent(w) != frame_) return Event_Skip;
  // Esc gives up the wait: the handler sees its transfer fail and ends as it does for any failure, with
  // no box about it (see the view's message box).
  if (event.GetEventType() == wxEVT_KEY_DOWN || event.GetEventType() == wxEVT_CHAR_HOOK) {
    if (static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE) CancelPendingWaits();
  }
  return Event_Processed;
}

void MainFrame::RunHandler(const Text& control, Event event, int arg, int times) {
  if (shutDown_) return;
  if (handlerDepth_ > 0) {
    // Handlers never nest: what arrives while one runs (a menu choice) runs after it.
    deferred_.push_back({control, event, arg});
    return;
  }
  ++handlerDepth_;
  ClearWaitCancel();
  busyText_ = (IsSearchControl(control) ? Text("正在搜索…") : Text("正在联网，请稍候…")) + "（按 Esc 取消）";
  for (int i = 0; i < times && !shutDown_; ++i) Model().Fire(control, event, arg);
  --handlerDepth_;
  FlushChanges();
  const bool cancelled = WaitCancelled();
  ClearWaitCancel();
  EndBusy();
  if (closeRequested_) {
    // What was asked for meanwhile goes with the window.
    deferred_.clear();
  } else if (cancelled) {
    ShowStatusBriefly(Text("已取消"));
  }
  while (!deferred_.empty() && handlerDepth_ == 0 && !shutDown_) {
    const Deferred next = deferred_.front();
    deferred_.pop_front();
    RunHandler(next.control, next.event, next.arg);
  }
  if (handlerDepth_ > 0 || shutDown_) return;
  {
    std::lock_guard lock(bridge_->mutex);
    if (!bridge_->boxes.empty()) CallAfter([this] { ShowQueuedBoxes(); });
  }
  if (closeRequested_) {
    closeRequested_ = false;
    Close();
  }
}

void MainFrame::Pump() {
  if (shutDown_) return;
  FlushChanges();
  if (handlerDepth_ > 0 && !busyShown_) {
    // The handler waits: say so, and keep the window painting until it is done.
    busyShown_ = true;
    statusTimer_.Stop();
    wxBeginBusyCursor();
    status_->SetLabel(ToWx(busyText_));
    status_->Show();
    status_->Raise();
  }
  wxTheApp->Yield(true);
}

void MainFrame::ShowStatusBriefly(const Text& text) {
  if (!status_ || shutDown_) return;
  status_->SetLabel(ToWx(text));
  status_->Show();
  status_->Raise();
  // Long enough to be read, short enough not to linger.
  statusTimer_.StartOnce(1500);
}

void MainFrame::EndBusy() {
  if (!busyShown_) return;
  busyShown_ = false;
  wxEndBusyCursor();
  if (status_) status_->Hide();
}

}  // namespace sarvoke
