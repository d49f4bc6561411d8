// The part of the program that lists and resolves shares: the search, a sharer's shares, the row
// actions, the dead-share check and the result filter. The command line needs nothing else, so this
// file references neither the board nor the ticker: a program that creates its state here links none
// of the mail, picture or desktop libraries those pull in, and loads none of them at start.
#include "app/app.h"
#include "app/main_window.h"
#include "platform/threads.h"
#include "search/result_filter.h"
#include "search/search_events.h"
#include "share/liveness_check.h"
#include "share/share_actions.h"

namespace sarvoke {

std::shared_ptr<App> CreateListApp(std::string runDirectory) {
  auto app = std::make_shared<App>();
  app->runDirectory = std::move(runDirectory);
  BindListEvents(*app);
  return app;
}

void BindListEvents(App& app) {
  App* a = &app;  // handlers live inside the state they act on
  app.window.Bind("超级列表框1", Event::RightClicked, [a](int) { ResultListRightClicked(*a); });
  BindSearchEvents(app);
  BindShareEvents(app);
  BindFilterEvents(app);
  // The rows that a search lists are checked for dead shares; the rows it replaces stop being checked.
  app.rowsReplacing = CancelRowCheck;
  app.rowsListed = StartRowCheck;
  // A new list is narrowed by the filter that is set before its rows are checked.
  app.listFilled = [](App& s) {
    // Rows of a new list that the check finds gone are hidden as they are found.
    if (s.search.filter.hideDead) s.window.SetTimerPeriod(Text(kFilterTimer), 500);
    if (!FilterShowsAll(s.search.filter))
      ApplyResultFilter(s);
    else if (s.rowsListed)
      s.rowsListed(s);
  };
}

void ProgramExit(App& app) {
  app.exiting = true;
  app.window.SetView(WindowView{});
  app.search = SearchState{};
  app.resultsRegex = RegexObject();
  // A refresh still running holds the state through its own reference; it is not waited for.
}

void ResultListRightClicked(App& app) { app.window.ShowPopupMenu(Text(kResultMenu)); }

bool StartWorker(const std::shared_ptr<App>& app, std::function<void(App&)> routine) {
  ++app->workersRunning;
  const bool started = StartThread([app, routine = std::move(routine)] {
    routine(*app);
    --app->workersRunning;
  });
  if (!started) --app->workersRunning;
  return started;
}

}  // namespace sarvoke
