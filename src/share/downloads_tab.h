// The page 下载任务: the downloads handed to aria2 (download_list.h), refreshed about once a second while
// the page is shown. aria2 is asked on a worker, so the window never waits for it; the rows are the
// list's downloads, newest first, each with a progress bar, its speed, the time left and its state, and
// the buttons act on the selected row: pause, resume, remove and open its folder.
//
//   BindDownloadsEvents(app);        // the page's timer and buttons
//   RefreshDownloads(app);           // ask aria2 now (does nothing while a refresh runs)
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "app/app.h"
#include "share/download_list.h"

namespace sarvoke {

struct DownloadsState {
  std::mutex mutex;
  std::vector<DownloadRow> rows;  // row r of the page's list, under the mutex
  std::atomic<bool> refreshing{false};
};

// The line under the list when there is nothing to show.
inline constexpr std::string_view kNoDownloads = "没有下载任务：在搜索结果上右击，选“aria2下载”。";

// The percent of a fraction from 0 to 1, then a bar of ten blocks: "40% ■■■■□□□□□□".
Text ProgressBarText(double fraction);
// The page's cells of a row: name, size, progress bar, speed, time left, state.
std::vector<Text> DownloadsPageCells(const DownloadRow& row);

// Starts a refresh on a worker when the page is shown (`always`: whether shown or not) and none runs.
void RefreshDownloads(App& app, bool always = false);
// Puts a table into the page (any thread): the rows, newest first, the selection kept on its download,
// and the line under the list.
void ShowDownloadTable(App& app, const DownloadTable& table);

void BindDownloadsEvents(App& app);

}  // namespace sarvoke
