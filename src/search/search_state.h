// The program-wide state of the search and of the result list 超级列表框1: the results page last fetched,
// its hits, the other shares of one user, and which of the two record lists the list is showing.
// GUI thread only: every writer is an event handler of the main window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/text.h"

namespace sarvoke {

// One hit of a results page.
struct SearchHit {
  Text fileName;  // as shown in the list, possibly with the suspicious-file mark in front
  Text shareUrl;  // the hit's share page, as the results page linked to it
  Text fileSize;
  Text sharer;
  Text shareTime;
  Text downloadCount;
};

// One share of the user whose shares are listed.
struct UserShare {
  Text fileName;
  Text downloadCount;
  Text shareTime;
  Text shareId;
};

// Which record list the result list shows: row r is record r of that list.
enum class ListMode { Hits = 0, UserShares = 1 };

struct RowCheck;  // share/liveness_check.h

// The kinds of file the result list can be narrowed to, by the name's extension (result_filter.h).
enum class FileKind { Any = 0, Video, Audio, Document, Archive, Program, Image };

// What the result list shows of its records (result_filter.h); hidden rows keep their records.
struct ResultFilter {
  FileKind kind = FileKind::Any;
  std::int64_t minBytes = -1, maxBytes = -1;  // -1: no bound
  bool hideDead = false;                      // rows the check found gone
  bool operator==(const ResultFilter&) const = default;
};

// A row the filter hides: its record (of the list listMode names), its cells, its check mark (a
// RowMark) and where it stood in the whole list.
struct HiddenRow {
  std::size_t position = 0;
  SearchHit hit;
  UserShare share;
  std::vector<Text> cells;
  int mark = 0;
};

struct SearchState {
  int page = 0;  // the current results page, 1-based once a search was made
  // The search box's history, newest first (search_history.h); kept up only once it was loaded.
  std::vector<Text> history;
  bool historyLoaded = false;
  Text pageText;
  bool pageFetchFailed = false;  // the last results page could not be fetched at all
  std::vector<SearchHit> hits;
  ListMode listMode = ListMode::Hits;
  std::vector<UserShare> userShares;
  Text userKey;
  Text userName;
  // Whether each listed row's share page is checked in the background (the window asks for it; the
  // command line with --check).
  bool checkRows = false;
  std::shared_ptr<RowCheck> rowCheck;  // the check of the rows listed now, while one runs or ran
  // The column the list is sorted by (result_sort.h), -1 for the site's own order, and which way.
  int sortColumn = -1;
  bool sortDescending = false;
  // The filter, and the rows it hides now; the list shows the others, so that row r is still record r.
  ResultFilter filter;
  std::vector<HiddenRow> hidden;
};

}  // namespace sarvoke
