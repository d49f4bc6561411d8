#include "gui/main_frame.h"

#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/wx.h>

#include <thread>

#include "app/app.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "gui/clipboard.h"
#include "gui/label_widget.h"
#include "gui/legend_widget.h"
#include "gui/main_frame_class.h"
#include "gui/native_backend.h"
#include "gui/program_icon.h"
#include "gui/window_font.h"
#include "gui/window_placement.h"
#include "gui/wx_text.h"
#include "platform/event_pump.h"

namespace sarvoke {

MainFrame::MainFrame(const std::shared_ptr<App>& app)
    : wxFrame(nullptr, wxID_ANY, ToWx(app->window.Title()), wxPoint(kWindowLeft, kWindowTop), wxDefaultSize,
              wxDEFAULT_FRAME_STYLE),
      app_(app),
      bridge_(std::make_shared<Bridge>()),
      blocker_(this) {
  const wxFont& font = WindowFont();
  SetFont(font);
  scale_ = LayoutScale(*this, font);
  SetIcons(ProgramIcons());
  // The design at this font's size is the least the window can be.
  SetClientSize(DesignClientSize(scale_));
  SetMinClientSize(DesignClientSize(scale_));
  RestorePlacement();
  root_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "sarvoke-root");

  for (const Text& name : Model().ControlNames()) {
    const Control c = Model().Snapshot(name);
    if (OnHiddenPage(c)) {
      later_.push_back(name);
    } else {
      CreateWidget(c);
    }
  }

  legend_ = new LegendWidget(root_, kRowMarkLegendName);
  status_ = new LabelWidget(root_, kBusyStatusName, wxDefaultPosition, wxDefaultSize);
  PlaceStatus();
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
      // The user gave up the handler's wait (Esc, or closing the window): the failure it now reports is
      // what they asked for, and the status line says it was cancelled.
      if (WaitCancelled()) return;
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
  view.choice = [bridge](const Text& question, const Text& first, const Text& second) {
    std::unique_lock lock(bridge->mutex);
    // Like a dialog for a file name: a handler's question, never a worker's.
    if (!bridge->frame || std::this_thread::get_id() != bridge->guiThread) return -1;
    MainFrame* frame = bridge->frame;
    lock.unlock();
    return frame->AskChoiceNow(question, first, second);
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
  statusTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (!busyShown_ && status_) status_->Hide();
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    RememberPlace();
  });
  Bind(wxEVT_MOVE, [this](wxMoveEvent& e) {
    e.Skip();
    RememberPlace();
  });
  root_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    Relayout();
  });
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

WindowRoom MainFrame::Room() const {
  const wxSize design = DesignClientSize(scale_);
  const wxSize now = root_ ? root_->GetClientSize() : design;
  return {scale_, std::max(0, now.x - design.x), std::max(0, now.y - design.y)};
}

void MainFrame::Place(Widget& w, const Control& c) {
  if (!w.window) return;
  const WindowRoom room = Room();
  if (w.headline) {
    // The headline's row is the ticker's bar; the text moves along it.
    const wxRect bar = ControlRect(Model().Snapshot(Text("广告条"), false), Model(), room);
    const wxRect text = ControlRect(c, Model(), room);
    // Only when the window's size changed: moving the text must not lay the window out again.
    const wxRect row(0, text.y, bar.width, text.height);
    if (w.window->GetRect() != row) w.window->SetSize(row);
    static_cast<LabelWidget*>(w.window)->SetTextPlace(text.x, c.width < 0 ? -1 : text.width);
    return;
  }
  wxRect r = PlannedRect(c, w.onPage);
  if (w.kind == ControlKind::ComboBox) {
    // A drop-down the theme draws taller than the design shows whole, centred on its row. Its height
    // follows from the font and the theme, which stay: asked once.
    if (w.naturalHeight <= 0) w.naturalHeight = NaturalHeight(w.window);
    const int height = std::max(r.height, w.naturalHeight);
    r.y -= (height - r.height) / 2;
    r.height = height;
  }
  if (w.window->GetRect() != r) w.window->SetSize(r);
  if (w.kind == ControlKind::ListView) FitColumns(w, c, room);
}

wxRect MainFrame::PlannedRect(const Control& c, bool onPage) {
  wxRect r = ControlRect(c, Model(), Room());
  if (onPage) {
    // The model places page controls relative to the tab control; the page's client area starts below
    // the tabs. A control that would start above it stays at its top edge.
    r.x = std::max(0, r.x - pageOffset_.x);
    r.y = std::max(0, r.y - pageOffset_.y);
  }
  return r;
}

void MainFrame::FitColumns(Widget& w, const Control& c, const WindowRoom& room) {
  auto* list = dynamic_cast<wxListCtrl*>(w.window);
  if (!list) return;
  for (int i = 0; i < list->GetColumnCount() && i < static_cast<int>(c.columns.size()); ++i) {
    const int width = ColumnWidth(c, i, room);
    if (list->GetColumnWidth(i) != width) list->SetColumnWidth(i, width);
  }
}

int MainFrame::ColumnWidth(const Control& c, std::size_t column, const WindowRoom& room) const {
  return Scaled(c.columns[column].width, room.scale) + (column == 0 ? room.extraWidth : 0);
}

void MainFrame::PlaceStatus() {
  if (!status_) return;
  // Below the tab control, left of the links; the status covers the legend while it shows.
  const WindowRoom room = Room();
  const wxRect line(Scaled(8, scale_), Scaled(412, scale_) + room.extraHeight, Scaled(480, scale_),
                    Scaled(20, scale_));
  status_->SetSize(line);
  if (legend_) legend_->SetSize(line);
  ShowLegend();
}

void MainFrame::ShowLegend() {
  // The legend speaks of the result list.
  if (legend_) legend_->Show(tabs_ && tabs_->GetSelection() == 0);
}

void MainFrame::Relayout() {
  if (shutDown_) return;
  // The toolkit says the size again as the window comes up: the widgets already stand for it.
  const wxSize size = root_->GetClientSize();
  if (size == laidOutFor_) return;
  laidOutFor_ = size;
  for (auto& [name, w] : widgets_) Place(w, Model().Snapshot(name, false));
  PlaceStatus();
}

void MainFrame::RememberPlace() {
  if (!IsMaximized() && !IsIconized() && !IsFullScreen() && IsShown()) normalRect_ = GetRect();
}

void MainFrame::RestorePlacement() {
  normalRect_ = GetRect();
  WindowPlacement saved;
  if (!ReadWindowPlacement(SettingsFilePath(app_->runDirectory), saved)) return;
  // A place on a screen that is no longer there is not taken.
  if (wxDisplay::GetFromPoint(saved.rect.GetTopLeft() + wxPoint(20, 20)) == wxNOT_FOUND) {
    saved.rect.SetPosition(GetPosition());
  }
  SetSize(saved.rect);
  normalRect_ = GetRect();
  // Maximized once on the screen: the window manager then knows the place to restore it to.
  maximizeWhenShown_ = saved.maximized;
}

void MainFrame::SavePlacement() {
  RememberPlace();
  WriteWindowPlacement(SettingsFilePath(app_->runDirectory), {normalRect_, IsMaximized()});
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
  if (maximizeWhenShown_) Maximize();
  UpdatePageOffset();
  // The search word is what a user types first.
  if (auto it = widgets_.find("编辑框1"); it != widgets_.end() && it->second.window)
    it->second.window->SetFocus();
  CreateLaterWidgets();
  RunHandler(Text(kMainWindow), Event::Shown);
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
  SavePlacement();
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
  statusTimer_.Stop();
  SetEventPump({});
  wxEvtHandler::RemoveFilter(&blocker_);
  EndBusy();
}

wxColour DeadRowColour() { return wxColour(0x99, 0x99, 0x99); }

wxFrame* OpenMainWindow(const std::shared_ptr<App>& app) {
  PrepareToolkit();
  // The window checks the listed shares in the background; the command line only when asked to.
  app->search.checkRows = true;
  // The ticker and the board start reading once the window is on the screen (OnShown).
  app->workersWhenShown = true;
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

double WindowScale(wxWindow* frame) {
  auto* main = dynamic_cast<MainFrame*>(frame);
  return main ? main->Scale() : 1.0;
}

wxWindow* ControlWidget(wxWindow* frame, std::string_view name) {
  if (!frame) return nullptr;
  return wxWindow::FindWindowByName(ToWx(name), frame);
}

}  // namespace sarvoke
