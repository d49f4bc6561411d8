// The main window's frame, shared by the files that each hold one part of it: building the widgets
// (widget_builder.cpp), mirroring the model (model_mirror.cpp), running handlers and the busy pump
// (busy_pump.cpp), boxes and dialogs (message_boxes.cpp), menus (menus.cpp), and the frame itself
// (main_frame.cpp).
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/window_model.h"
#include "gui/busy_pump.h"
#include "gui/window_layout.h"

class wxListCtrl;
class wxNotebook;
class wxPanel;

namespace sarvoke {

class HtmlFallback;
class LabelWidget;

// The shortest time between two repaints that a timer asks for: 25 a second, smooth for a scrolling line.
inline constexpr int kFrameMs = 50;

// The news ticker's label.
inline constexpr std::string_view kHeadlineName = "滚动条";

struct Widget {
  Text name;
  ControlKind kind = ControlKind::Label;
  bool onPage = false;
  wxWindow* window = nullptr;
  std::unique_ptr<wxTimer> timer;
  int ticksPerWake = 1;     // a timer's ticks run at each wake-up
  bool headline = false;    // the news ticker's label, which moves inside its row
  wxWindow* web = nullptr;  // made by the web view module
  HtmlFallback* fallback = nullptr;
  std::uint64_t rowsShown = 0;  // the list's row revision the widget mirrors
  int naturalHeight = 0;        // a drop-down's height as the theme draws it, once asked
};

// A message box asked for on a worker thread, waiting for the GUI thread to show it.
struct PendingBox {
  Text message;
  bool done = false;
};

// What the view's callbacks (any thread) share with the frame (GUI thread). `frame` is cleared under the
// lock before the frame goes, so nothing is posted to a frame that no longer exists.
struct Bridge {
  std::mutex mutex;
  std::condition_variable boxDone;
  MainFrame* frame = nullptr;
  std::thread::id guiThread;
  std::set<std::pair<Text, Property>> pending;  // changes not yet shown
  bool flushPosted = false;
  std::deque<std::shared_ptr<PendingBox>> boxes;
};

class MainFrame : public wxFrame {
 public:
  explicit MainFrame(const std::shared_ptr<App>& app);
  ~MainFrame() override;

  // Runs the handler of (control, event) `times` times in a row, as one.
  void RunHandler(const Text& control, Event event, int arg = 0, int times = 1);
  void FlushChanges();
  void ShowQueuedBoxes();
  void ShowMessageBoxNow(const Text& message);
  std::string AskSaveFileNameNow(const Text& title, const Text& suggestedName);
  int AskChoiceNow(const Text& question, const Text& first, const Text& second);
  void ShowMenu(const Text& menu);
  void OnShown();
  bool BlocksInput() const { return handlerDepth_ > 0; }
  bool InHandler() const { return handlerDepth_ > 0; }
  double Scale() const { return scale_; }

 private:
  struct Deferred {
    Text control;
    Event event;
    int arg;
  };

  WindowModel& Model() { return app_->window; }
  void CreateWidget(const Control& c);
  bool OnHiddenPage(const Control& c) const;
  void CreateLaterWidgets();
  wxWindow* ParentOf(const Control& c);
  void Place(Widget& w, const Control& c);
  // Where the model puts `c` in its parent, for a control on a page or not.
  wxRect PlannedRect(const Control& c, bool onPage);
  void Apply(const Text& name, Property what);
  void ApplyLook();
  void SyncRows(Widget& w, const Control& c);
  void SyncSelection(Widget& w, const Control& c);
  void SyncItems(Widget& w, const Control& c);
  void ShowRowMarks(Widget& w, const Control& c);
  void ShowPicture(Widget& w, const Control& c);
  void ShowBrowserAddress(Widget& w, const Control& c);
  void CreateBrowser(Widget& w, const Control& c);
  void ShowLinks(Widget& w, const Control& c);
  void StartTimer(Widget& w, int periodMs);
  void UpdatePageOffset();
  WindowRoom Room() const;
  void FitColumns(Widget& w, const Control& c, const WindowRoom& room);
  // A list column's width in `room`: the file name's column takes the room a larger window gives.
  int ColumnWidth(const Control& c, std::size_t column, const WindowRoom& room) const;
  void PlaceStatus();
  void ShowLegend();
  void Relayout();  // every widget again, for the window's new size
  void RememberPlace();
  void RestorePlacement();
  void SavePlacement();
  void Pump();
  void EndBusy();
  // Shows `text` on the status line for a moment.
  void ShowStatusBriefly(const Text& text);
  void OnClose(wxCloseEvent& e);
  void Shutdown();
  int ListSelection(wxListCtrl* list) const;
  // An edit box's offered words (Control::dropDown), as its drop-down list and completion.
  void ShowOfferedWords(Widget& w, const Control& c);
  std::vector<int> SelectedListRows(wxListCtrl* list) const;
  // The list's selected rows and its focused row, into the model.
  void TellListSelection(const Text& control, wxListCtrl* list);
  void ShowRowTip(const Text& control, wxListCtrl* list, wxWindow* area, const wxPoint& at);

  std::shared_ptr<App> app_;
  std::shared_ptr<Bridge> bridge_;
  std::map<Text, Widget> widgets_;
  wxPanel* root_ = nullptr;
  wxNotebook* tabs_ = nullptr;
  Text tabsName_;
  std::map<Text, wxPanel*> pages_;  // by caption
  wxPoint pageOffset_;              // where a page's client area starts inside the tab control
  LabelWidget* status_ = nullptr;
  wxWindow* legend_ = nullptr;
  double scale_ = 1.0;  // the window's font against the design's
  wxRect normalRect_;
  wxSize laidOutFor_;  // the root's size the widgets were last placed for
  bool maximizeWhenShown_ = false;  // the window's place when last neither maximized nor iconized
  InputBlocker blocker_;
  int handlerDepth_ = 0;
  bool busyShown_ = false;
  wxTimer statusTimer_;  // hides a brief status
  Text busyText_;
  bool applying_ = false;  // widget events caused by showing the model are not user input
  bool shown_ = false;
  bool closing_ = false;
  bool closeRequested_ = false;
  bool showingBox_ = false;
  bool shutDown_ = false;
  std::deque<Deferred> deferred_;
  std::vector<Text> later_;  // controls of the pages not shown at start, made once the window is up
};

}  // namespace sarvoke
