// The program-wide state and its life: created before the window exists, released at exit.
//
//   auto app = CreateApp(ProgramDirectory());   // state with its start values, event table bound
//   ... front-end: fire (window, Created), run the loop, fire (window, Destroying) ...
//   ProgramExit(*app);
//
// The state is held through a shared pointer: a worker thread captures it, so that a routine still
// running at exit never touches released state.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/window_model.h"
#include "board/board_format.h"
#include "search/search_state.h"
#include "text/regex_object.h"
#include "ticker/ticker_state.h"

namespace sarvoke {

// The name under which the window's own events (created, about to be destroyed) are bound.
inline constexpr std::string_view kMainWindow = "";

struct DownloadsState;  // share/downloads_tab.h

struct App : std::enable_shared_from_this<App> {
  std::string runDirectory;  // the program file's directory (UTF-8 path, no trailing separator)
  WindowModel window;
  SearchState search;
  RegexObject resultsRegex;  // reads every results page (GUI thread only)
  MailboxAccount mailbox;
  BoardState board;
  std::string boardFolder;  // the board's files (UTF-8, trailing "/"); found at the first refresh
  TickerState ticker;
  // Whether the window's creation starts its worker threads (the ticker's fetch, the board's refresh);
  // tests that have no use for them, and no services for them to reach, switch them off.
  bool workersAtStart = true;
  // Set by a front-end that says when its window is on the screen (Event::Shown): those workers, and the
  // look for the QQ client's windows, then start at that moment rather than at the window's creation, so
  // that they (and the libraries they load) do not compete with the window's own start.
  bool workersWhenShown = false;
  bool startFinished = false;  // FinishStart ran
  // Set by ProgramExit; worker routines look at it before they touch the window again.
  std::atomic<bool> exiting{false};
  // Held by each display of the QQ avatar: each runs on a worker, and all write the same files and
  // picture. The picks of a number so far: only a display for the latest one shows its picture.
  std::mutex avatarRun;
  std::atomic<unsigned> avatarPick{0};
  // Worker routines started and not yet ended.
  std::atomic<int> workersRunning{0};
  // Raised by the search when the result list's rows are about to be replaced, and once new rows are
  // listed. The app binds them to the dead-share check (BindEvents), so that the search knows nothing of
  // the shares; either may be empty.
  std::function<void(App&)> rowsReplacing, rowsListed;
  // Raised by the search and by a user's shares once a new list (records and rows) is in: the app binds
  // it to the result filter, which hides what it leaves out and then raises rowsListed. Empty: rowsListed.
  std::function<void(App&)> listFilled;
  // The downloads page's rows and its refresh (share/downloads_tab.h); made when first needed.
  std::shared_ptr<DownloadsState> downloads;
};

// The program-wide state with its start values and the event table bound. `runDirectory` is where the
// settings file lives; tests give their own.
std::shared_ptr<App> CreateApp(std::string runDirectory);

// Binds every event of the main window to its handler.
void BindEvents(const std::shared_ptr<App>& app);

// The state for listing and resolving shares alone (the command line): the search, a sharer's shares,
// the row actions, the dead-share check and the filter are bound; the board and the ticker are not, and
// nothing of theirs is linked into a program that creates its state only here.
std::shared_ptr<App> CreateListApp(std::string runDirectory);
void BindListEvents(App& app);

// The whole program: creates the state, lets `showWindowAndRunLoop` create the window (whose creation
// event runs WindowCreated) and run the message loop, then runs ProgramExit. Returns 0.
int ProgramStart(const std::function<void(const std::shared_ptr<App>&)>& showWindowAndRunLoop,
                 std::string runDirectory);

// The window's creation, its coming on the screen and about-to-be-destroyed events.
void WindowCreated(App& app);
void WindowShown(App& app);
// What the window's start does once the window is on the screen, or at its creation for a view that does
// not say when that is (once): the ticker's fetch, the choice of the poster's QQ identity, and the board's
// refresh (the workers only with workersAtStart).
void FinishStart(App& app);
void WindowClosing(App& app);

// Releases the program-wide state: the view is detached first, so that worker threads that still run
// change only the model.
void ProgramExit(App& app);

// Shows the pop-up menu 右键 (the result list's right click).
void ResultListRightClicked(App& app);

// Starts `routine` on a worker thread that keeps the state alive while it runs.
bool StartWorker(const std::shared_ptr<App>& app, std::function<void(App&)> routine);

}  // namespace sarvoke
