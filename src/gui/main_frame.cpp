#include "gui/main_frame.h"

#include <wx/notebook.h>
#include <wx/wx.h>

#include <thread>

#include "app/app.h"
#include "app/main_window.h"
#include "gui/clipboard.h"
#include "gui/label_widget.h"
#include "gui/main_frame_class.h"
#include "gui/wx_text.h"
#include "platform/event_pump.h"

namespace sarvoke {
namespace {

const wxString kFontFace = "Noto Sans CJK SC";
constexpr int kFontPixels = 12;

}  // namespace

MainFrame::MainFrame(const std::shared_ptr<App>& app)
    : wxFrame(nullptr, wxID_ANY, ToWx(app->window.Title()), wxPoint(kWindowLeft, kWindowTop),
              wxSize(kWindowWidth, kWindowHeight),
              wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX)),
      app_(app),
      bridge_(std::make_shared<Bridge>()),
      blocker_(this) {
  int left = 0, top = 0, width = 0, height = 0;
  Model().WindowGeometry(left, top, width, height);
  SetSize(left, top, width, height);
  SetFont(wxFont(wxFontInfo(wxSize(0, kFontPixels)).FaceName(kFontFace)));
  root_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "sarvoke-root");

  for (const Text& name : Model().ControlNames()) {
    const Control c = Model().Snapshot(name);
    if (OnHiddenPage(c)) {
      later_.push_back(name);
    } else {
      CreateWidget(c);
    }
  }

  status_ = new LabelWidget(root_, kBusyStatusName, wxPoint(8, 412), wxSize(480, 20));
  status_->Hide();

  bridge_->frame = this;
  bridge_->guiThread = std::this_thread::get_id();
  std::shared_ptr<Bridge> bridge = bridge_;
  WindowView view;
  // Called on the changing thread: remember what changed and let the GUI thread show it, reading the
  // model's value then, so that a burst of changes is shown once.
  view.changed = [bridge](const Text& control, Property what) {
    std::lock_guard lock(bridge->mutex);
    if (!bridge->frame) return;
    bridge->pending.insert({control, what});
    // A handler's own changes are shown when it ends, or when it waits: no extra round of the event loop
    // for them (the ticker's handler runs fifty times a second).
    if (std::this_thread::get_id() == bridge->guiThread && bridge->frame->InHandler()) return;
    if (bridge->flushPosted) return;
    bridge->flushPosted = true;
    MainFrame* frame = bridge->frame;
    frame->CallAfter([frame] { frame->FlushChanges(); });
  };
  view.messageBox = [bridge](const Text& message) {
    std::unique_lock lock(bridge->mutex);
    if (!bridge->frame) return;
    if (std::this_thread::get_id() == bridge->guiThread) {
      MainFrame* frame = bridge->frame;
      lock.unlock();
      frame->ShowMessageBoxNow(message);
      return;
    }
    // A worker waits here until the GUI thread has shown the box and it was dismissed, or the window went.
    auto box = std::make_shared<PendingBox>();
    box->message = message;
    bridge->boxes.push_back(box);
    MainFrame* frame = bridge->frame;
    frame->CallAfter([frame] { frame->ShowQueuedBoxes(); });
    bridge->boxDone.wait(lock, [&] { return box->done; });
  };
  view.setClipboard = [bridge](const Text& text) {
    std::unique_lock lock(bridge->mutex);
    if (!bridge->frame) return;
    if (std::this_thread::get_id() == bridge->guiThread) {
      lock.unlock();
      PutOnClipboard(text);
      return;
    }
    bridge->frame->CallAfter([text] { PutOnClipboard(text); });
  };
  view.saveFileName = [bridge](const Text& title, const Text& suggestedName) -> std::string {
    std::unique_lock lock(bridge->mutex);
    // A dialog belongs to a handler; a worker has no user to ask.
    if (!bridge->frame || std::this_thread::get_id() != bridge->guiThread) return std::string();
    MainFrame* frame = bridge->frame;
    lock.unlock();
    return frame->AskSaveFileNameNow(title, suggestedName);
  };
  view.popupMenu = [bridge](const Text& menu) {
    std::lock_guard lock(bridge->mutex);
    if (!bridge->frame) return;
    // Shown once the asking handler has returned: the menu runs a loop of its own, and the chosen
    // item's handler must not run inside the right click's.
    MainFrame* frame = bridge->frame;
    frame->CallAfter([frame, menu] { frame->ShowMenu(menu); });
  };
  Model().SetView(std::move(view));

  SetEventPump([this] { Pump(); });
  wxEvtHandler::AddFilter(&blocker_);
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
  // The first paint says the window is on the screen.
  root_->Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
    e.Skip();
    if (!shown_) CallAfter([this] { OnShown(); });
  });
  ApplyLook();
}

MainFrame::~MainFrame() { Shutdown(); }

wxWindow* MainFrame::ParentOf(const Control& c) {
  if (c.parent.empty()) return root_;
  auto it = pages_.find(c.parent);
  return it == pages_.end() ? static_cast<wxWindow*>(root_) : it->second;
}

bool MainFrame::OnHiddenPage(const Control& c) const {
  if (!tabs_ || c.parent.empty()) return false;
  auto it = pages_.find(c.parent);
  return it != pages_.end() && it->second != tabs_->GetCurrentPage();
}

// Each control is made from the model's state of now, so the changes it missed show.
void MainFrame::CreateLaterWidgets() {
  if (later_.empty() || shutDown_) return;
  std::vector<Text> names;
  names.swap(later_);
  const bool wasApplying = applying_;
  applying_ = true;
  for (const Text& name : names) CreateWidget(Model().Snapshot(name));
  applying_ = wasApplying;
  ApplyLook();
}

void MainFrame::Place(Widget& w, const Control& c) {
  if (!w.window) return;
  if (w.headline) {
    static_cast<LabelWidget*>(w.window)->SetTextPlace(c.left, c.width);
    return;
  }
  int x = c.left, y = c.top;
  if (w.onPage) {
    // The model places page controls relative to the tab control; the page's client area starts below
    // the tabs. A control that would start above it stays at its top edge.
    x = std::max(0, x - pageOffset_.x);
    y = std::max(0, y - pageOffset_.y);
  }
  w.window->SetSize(x, y, c.width, c.height);
}

void MainFrame::UpdatePageOffset() {
  if (!tabs_ || shutDown_) return;
  wxWindow* page = tabs_->GetCurrentPage();
  if (!page || !page->IsShownOnScreen()) return;
  const wxPoint offset = page->GetScreenPosition() - tabs_->GetScreenPosition();
  if (offset == pageOffset_) return;
  pageOffset_ = offset;
  for (auto& [name, w] : widgets_) {
    if (w.onPage) Place(w, Model().Snapshot(name));
  }
}

void MainFrame::OnShown() {
  if (shutDown_ || shown_) return;
  shown_ = true;
  UpdatePageOffset();
  CreateLaterWidgets();
  for (auto& [name, w] : widgets_) {
    if (w.kind != ControlKind::WebBrowser || w.window) continue;
    const Control c = Model().Snapshot(name);
    CreateBrowser(w, c);
    Place(w, c);
    w.window->Show(c.visible);
    w.window->Enable(!c.disabled);
    ShowBrowserAddress(w, c);
  }
}

void MainFrame::OnClose(wxCloseEvent& e) {
  if (handlerDepth_ > 0 && e.CanVeto()) {
    // Closing under a waiting handler would pull the window from under it: its wait is given up, and
    // the window closes as soon as the handler has ended.
    closeRequested_ = true;
    CancelPendingWaits();
    e.Veto();
    return;
  }
  if (closing_) return;
  closing_ = true;
  RunHandler(Text(kMainWindow), Event::Destroying);
  Shutdown();
  Destroy();
}

void MainFrame::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  for (auto& [name, w] : widgets_) {
    if (w.timer) w.timer->Stop();
  }
  {
    std::lock_guard lock(bridge_->mutex);
    bridge_->frame = nullptr;
    bridge_->pending.clear();
    // Workers waiting for a box that will never be shown go on.
    for (auto& box : bridge_->boxes) box->done = true;
    bridge_->boxes.clear();
  }
  bridge_->boxDone.notify_all();
  SetEventPump({});
  wxEvtHandler::RemoveFilter(&blocker_);
  EndBusy();
}

wxColour DeadRowColour() { return wxColour(0x99, 0x99, 0x99); }

wxFrame* OpenMainWindow(const std::shared_ptr<App>& app) {
  PrepareToolkit();
  // The window checks the listed shares in the background; the command line only when asked to.
  app->search.checkRows = true;
  auto* frame = new MainFrame(app);
  frame->RunHandler(Text(kMainWindow), Event::Created);
  frame->FlushChanges();  // the start state shows from the first paint
  frame->Show();
  return frame;
}

wxRect LabelTextRect(wxWindow* label) {
  if (auto* l = dynamic_cast<LabelWidget*>(label)) return l->TextRect();
  return label ? wxRect(wxPoint(0, 0), label->GetClientSize()) : wxRect();
}

wxWindow* ControlWidget(wxWindow* frame, std::string_view name) {
  if (!frame) return nullptr;
  return wxWindow::FindWindowByName(ToWx(name), frame);
}

}  // namespace sarvoke
