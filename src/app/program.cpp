#include <clocale>

#include "app/app.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/skin.h"
#include "board/board_post.h"
#include "board/board_refresh.h"
#include "board/qq_identity.h"
#include "search/search_history.h"
#include "share/downloads_tab.h"
#include "ticker/ticker.h"

namespace sarvoke {

std::shared_ptr<App> CreateApp(std::string runDirectory) {
  auto app = std::make_shared<App>();
  app->runDirectory = std::move(runDirectory);
  BindEvents(app);
  return app;
}

void BindEvents(const std::shared_ptr<App>& shared) {
  // Handlers live inside the state they act on, so they hold a plain pointer to it.
  App* app = shared.get();
  WindowModel& w = app->window;
  w.Bind(Text(kMainWindow), Event::Created, [app](int) { WindowCreated(*app); });
  w.Bind(Text(kMainWindow), Event::Shown, [app](int) { WindowShown(*app); });
  w.Bind(Text(kMainWindow), Event::Destroying, [app](int) { WindowClosing(*app); });
  BindListEvents(*app);
  BindBoardEvents(*app);
  BindPostEvents(*app);
  BindQqEvents(*app);
  BindTickerEvents(*app);
  BindDownloadsEvents(*app);
}

int ProgramStart(const std::function<void(const std::shared_ptr<App>&)>& showWindowAndRunLoop,
                 std::string runDirectory) {
  std::setlocale(LC_ALL, "");
  auto app = CreateApp(std::move(runDirectory));
  showWindowAndRunLoop(app);
  ProgramExit(*app);
  return 0;
}

void WindowCreated(App& app) {
  WindowModel& w = app.window;
  AttachSkin(w, kWindowSkin);
  for (const char* b : {"按钮2", "按钮3", "按钮4", "按钮5", "按钮6", "按钮7"}) w.SetDisabled(b, true);
  const Text problem = LoadSettings(w, app.runDirectory);
  if (!problem.empty()) w.MessageBox(problem);
  LoadSearchHistory(app);
  app.mailbox = CurrentMailboxAccount();
  // The board's start values; a refresh that finds entries reads them all anew.
  app.board.settings = BoardSettings{};
  app.board.postAllowed = true;
  if (!app.workersWhenShown) FinishStart(app);
}

void WindowShown(App& app) {
  if (app.workersWhenShown) FinishStart(app);
}

void FinishStart(App& app) {
  if (app.startFinished) return;
  app.startFinished = true;
  if (app.workersAtStart) StartTicker(app);
  // The QQ client's windows are read from the display server (a connection of its own), and what they
  // decide shows on the board's page only.
  ChooseQqIdentity(app);
  if (app.workersAtStart) RefreshBoard(app, RefreshCause::WindowCreated);
}

void WindowClosing(App& app) { SaveSettings(app.window, app.runDirectory); }

}  // namespace sarvoke
