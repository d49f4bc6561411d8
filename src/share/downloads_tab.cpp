/*
 * Runs the 下载任务 page. A refresh asks aria2 on a worker through ReadDownloadTable, and
 * ShowDownloadTable writes the answer into the window's list. A copy of the rows is kept in
 * DownloadsState so that the button handlers can map the selected index back to its download. The
 * refreshing flag lets one refresh run at a time. Each button reads the selected row, calls aria2,
 * reports a failure and then forces a refresh.
 */
#include "share/downloads_tab.h"

#include <algorithm>
#include <cmath>

#include "app/main_window.h"
#include "platform/files.h"
#include "platform/url_opener.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// The name of the tab control that holds the page.
constexpr std::string_view kTabs = "高级选择夹1";

// Made on first use; workers capture the same object through app.downloads.
DownloadsState& State(App& app) {
  if (!app.downloads) app.downloads = std::make_shared<DownloadsState>();
  return *app.downloads;
}

// False when no tab is selected or the index is out of range.
bool PageShown(const App& app) {
  const std::vector<Text> pages = app.window.Items(Text(kTabs));
  const int shown = app.window.GetSelected(Text(kTabs));
  return shown >= 0 && shown < static_cast<int>(pages.size()) && pages[shown] == kDownloadsPage;
}

// The download of the selected row, or the user is told to pick one.
bool SelectedDownload(App& app, DownloadRow& out) {
  // The index comes from the window but is looked up in s.rows, which ShowDownloadTable keeps in
  // the list's order. The row is copied so the action can use it after the lock is released.
  const int row = app.window.GetSelected(Text(kDownloadsList));
  DownloadsState& s = State(app);
  {
    std::lock_guard lock(s.mutex);
    if (row >= 0 && row < static_cast<int>(s.rows.size())) {
      out = s.rows[row];
      return true;
    }
  }
  app.window.MessageBox("请先在列表中选择一个下载任务。");
  return false;
}

template <typename Action>
void ActOnSelected(App& app, Action action) {
  DownloadRow row;
  if (!SelectedDownload(app, row)) return;
  // The endpoint is loaded again on each click, so a changed setting is used. The forced refresh
  // runs even after a failure, so the row shows aria2's current state.
  const DownloadActionOutcome outcome = action(LoadAria2Endpoint(app.runDirectory), row);
  if (!outcome.done) app.window.MessageBox(outcome.message);
  RefreshDownloads(app, true);
}

void OpenFolderOfSelected(App& app) {
  DownloadRow row;
  if (!SelectedDownload(app, row)) return;
  const std::string folder = AnsiToUtf8(row.folder);
  if (folder.empty() || !IsWritableFolder(folder)) {
    app.window.MessageBox("找不到这个下载的文件夹" + (row.folder.empty() ? Text() : "“" + row.folder + "”") +
                          "。");
    return;
  }
  if (!OpenFolder(folder)) app.window.MessageBox("无法打开文件夹“" + row.folder + "”。");
}

}  // namespace

Text ProgressBarText(double fraction) {
  // NaN fails `>= 0`, so NaN and negatives become 0. The 1e-9 keeps a fraction like 0.4 from
  // flooring to 3 blocks or 39%.
  if (!(fraction >= 0)) fraction = 0;  // NaN too
  fraction = std::min(fraction, 1.0);
  const int filled = static_cast<int>(std::floor(fraction * 10 + 1e-9));
  Text bar;
  for (int i = 0; i < 10; ++i) bar += i < filled ? "■" : "□";
  // The number first: where the column is narrow, the bar's end is cut rather than the percent.
  return std::to_string(static_cast<int>(std::floor(fraction * 100 + 1e-9))) + "% " + bar;
}

std::vector<Text> DownloadsPageCells(const DownloadRow& row) {
  const std::vector<Text> c = DownloadRowColumns(row);  // name, size, done, percent, speed, left, state
  // With no size, and not complete, the cell shows "-" instead of a 0% bar; a complete download
  // has progress 1, so it shows a full bar.
  const bool sizeKnown = row.totalBytes > 0 || row.state == DownloadState::Complete;
  return {c[0], c[1], sizeKnown ? ProgressBarText(row.progress) : Text("-"), c[4], c[5], c[6]};
}

void ShowDownloadTable(App& app, const DownloadTable& table) {
  WindowModel& w = app.window;
  const Text list(kDownloadsList);
  DownloadsState& s = State(app);
  std::vector<DownloadRow> rows = table.rows;
  std::reverse(rows.begin(), rows.end());  // newest first
  Text selectedGid;
  {
    std::lock_guard lock(s.mutex);
    // The selection is read under the lock, so it matches the old s.rows. Its id is kept so the
    // selection can follow the download if the rows shift.
    const int selected = w.GetSelected(list);
    if (selected >= 0 && selected < static_cast<int>(s.rows.size())) selectedGid = s.rows[selected].gid;
    s.rows = rows;
  }
  // The same downloads as before: only the cells that changed are written, so the list does not flicker
  // and the selection stays.
  bool sameDownloads = w.RowCount(list) == static_cast<int>(rows.size());
  if (!sameDownloads) {
    w.DeleteAllRows(list);
    for (std::size_t r = 0; r < rows.size(); ++r) w.AppendRow(list);
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::vector<Text> cells = DownloadsPageCells(rows[r]);
    for (std::size_t c = 0; c < cells.size(); ++c)
      if (w.GetCell(list, static_cast<int>(r), static_cast<int>(c)) != cells[c])
        w.SetCell(list, static_cast<int>(r), static_cast<int>(c), cells[c]);
  }
  if (!sameDownloads && !selectedGid.empty()) {
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r].gid == selectedGid) w.SetSelected(list, static_cast<int>(r));
  }
  Text status;
  if (!table.ok) {
    status = table.message;
  } else if (rows.empty()) {
    status = Text(kNoDownloads);
  } else {
    const auto running = std::count_if(rows.begin(), rows.end(), [](const DownloadRow& r) {
      return r.state == DownloadState::Active || r.state == DownloadState::Waiting;
    });
    status = "共 " + std::to_string(rows.size()) + " 个下载任务，" + std::to_string(running) + " 个进行中。";
  }
  w.SetText(Text(kDownloadsStatus), status);
}

void RefreshDownloads(App& app, bool always) {
  if (!always && !PageShown(app)) return;
  // No refresh starts unless a shared_ptr owns the app. The exchange sets the flag and returns
  // true when a refresh already runs. The state and the run directory are copied into the worker.
  const std::shared_ptr<App> shared = app.weak_from_this().lock();
  DownloadsState& s = State(app);
  if (!shared || s.refreshing.exchange(true)) return;
  const std::shared_ptr<DownloadsState> state = app.downloads;
  const std::string runDirectory = app.runDirectory;
  const bool started = StartWorker(shared, [state, runDirectory](App& a) {
    const DownloadTable table = ReadDownloadTable(runDirectory, LoadAria2Endpoint(runDirectory));
    if (!a.exiting) ShowDownloadTable(a, table);
    state->refreshing = false;
  });
  // When no worker starts, the flag is cleared here so a later tick can try again.
  if (!started) s.refreshing = false;
}

void BindDownloadsEvents(App& app) {
  App* a = &app;
  WindowModel& w = app.window;
  // Ticks use always=false, so aria2 is asked only while the page is shown.
  w.Bind(Text(kDownloadsTimer), Event::Tick, [a](int) { RefreshDownloads(*a); });
  w.Bind(Text(kPauseButton), Event::Clicked, [a](int) { ActOnSelected(*a, PauseDownload); });
  w.Bind(Text(kResumeButton), Event::Clicked, [a](int) { ActOnSelected(*a, ResumeDownload); });
  w.Bind(Text(kRemoveButton), Event::Clicked, [a](int) {
    ActOnSelected(*a, [a](const Aria2Endpoint& e, const DownloadRow& r) {
      return RemoveDownload(a->runDirectory, e, r);
    });
  });
  w.Bind(Text(kOpenFolderButton), Event::Clicked, [a](int) { OpenFolderOfSelected(*a); });
}

}  // namespace sarvoke
