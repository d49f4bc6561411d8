/*
 * Keeps the result list on the window and the records in search.hits or search.userShares in step
 * while a filter hides rows. TakeWholeList moves every shown record, with its five cells, mark and
 * selection, off the window and merges in search.hidden by each row's position; ListRows then
 * empties the list, appends the rows its predicate keeps and moves the rest back into
 * search.hidden with their index in the whole list. ApplyResultFilter, RestoreHiddenRows and
 * RelistInOrder each call that pair in this order with a different predicate or order. The state
 * is whole again only after ListRows, since TakeWholeList empties search.hidden and moves the
 * records out. The filter row's events and timer feed FilterRowChanged and HideRowsFoundDead.
 */
#include "search/result_filter.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/main_window.h"
#include "search/result_sort.h"

namespace sarvoke {
namespace {

constexpr std::string_view kResultList = "超级列表框1";
// Cells read and rewritten per row; Passes reads cell 0 as the file name and cell 1 as the size.
constexpr int kColumns = 5;

// Every kind's extensions, in one place.
struct KindExtensions {
  FileKind kind;
  // Matched exactly by FileKindNamed.
  std::string_view cliName;
  std::string_view caption;
  // Lower case: FileKindOf compares them with the extension after lowering it.
  std::initializer_list<std::string_view> extensions;
};
// FileKindOf returns the first kind whose list holds the extension.
const KindExtensions kKinds[] = {
    {FileKind::Video,
     "video",
     "视频",
     {"mp4", "mkv", "avi", "rmvb", "rm", "wmv", "flv", "f4v", "mov", "mpg", "mpeg", "m4v", "ts", "3gp",
      "webm", "vob", "asf"}},
    {FileKind::Audio,
     "audio",
     "音乐",
     {"mp3", "wav", "wma", "flac", "ape", "aac", "ogg", "m4a", "mid", "amr"}},
    {FileKind::Document,
     "doc",
     "文档",
     {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt", "chm", "epub", "mobi", "rtf", "wps", "djvu",
      "caj"}},
    {FileKind::Archive,
     "archive",
     "压缩包",
     {"zip", "rar", "7z", "gz", "tgz", "tar", "bz2", "xz", "iso", "cab"}},
    {FileKind::Program, "program", "程序", {"exe", "msi", "apk", "ipa", "dmg", "deb", "rpm", "jar", "bat"}},
    {FileKind::Image,
     "image",
     "图片",
     {"jpg", "jpeg", "png", "gif", "bmp", "psd", "tif", "tiff", "webp", "ico"}},
};

// One row of the whole list: shown now or hidden.
struct ListRow {
  // Only the one of hit and share that matches search.listMode carries a record; the other stays
  // default.
  SearchHit hit;
  UserShare share;
  std::vector<Text> cells;
  RowMark mark = RowMark::None;
  // Set only for the shown row that was selected; hidden rows come back unselected.
  bool wasSelected = false;
};

// The whole list in its order: the shown rows with the hidden ones put back where they stood.
std::vector<ListRow> TakeWholeList(App& app) {
  SearchState& s = app.search;
  WindowModel& w = app.window;
  const Text list(kResultList);
  const bool shares = s.listMode == ListMode::UserShares;
  const std::size_t shown = shares ? s.userShares.size() : s.hits.size();
  // A list with fewer marks than rows gives the rows past the end no mark.
  const std::vector<RowMark> marks = w.RowMarks(list);
  const int selected = w.GetSelected(list);
  std::vector<ListRow> shownRows;
  shownRows.reserve(shown);
  for (std::size_t r = 0; r < shown; ++r) {
    ListRow row;
    if (shares)
      row.share = std::move(s.userShares[r]);
    else
      row.hit = std::move(s.hits[r]);
    for (int c = 0; c < kColumns; ++c) row.cells.push_back(w.GetCell(list, static_cast<int>(r), c));
    row.mark = r < marks.size() ? marks[r] : RowMark::None;
    row.wasSelected = static_cast<int>(r) == selected;
    shownRows.push_back(std::move(row));
  }
  // Each hidden row goes back to its place; the shown ones fill the places between, in their order.
  std::sort(s.hidden.begin(), s.hidden.end(),
            [](const HiddenRow& a, const HiddenRow& b) { return a.position < b.position; });
  std::vector<ListRow> rows;
  rows.reserve(shown + s.hidden.size());
  std::size_t nextShown = 0, nextHidden = 0;
  // Example: hidden positions 1 and 3, shown rows A, B, C. The first hidden row waits until one
  // row is placed, giving A, H1, B, H3, C. A hidden position past the end still goes in once every
  // shown row is placed.
  while (nextShown < shownRows.size() || nextHidden < s.hidden.size()) {
    if (nextHidden < s.hidden.size() &&
        (s.hidden[nextHidden].position <= rows.size() || nextShown == shownRows.size())) {
      HiddenRow& h = s.hidden[nextHidden++];
      rows.push_back(
          {std::move(h.hit), std::move(h.share), std::move(h.cells), static_cast<RowMark>(h.mark), false});
    } else {
      rows.push_back(std::move(shownRows[nextShown++]));
    }
  }
  // The hidden records were moved into rows above; ListRows fills search.hidden again.
  s.hidden.clear();
  return rows;
}

// Lists the rows that `keep` lets through and hides the others.
template <typename Keep>
void ListRows(App& app, std::vector<ListRow> rows, const Keep& keep, bool announce = true) {
  SearchState& s = app.search;
  WindowModel& w = app.window;
  const Text list(kResultList);
  const bool shares = s.listMode == ListMode::UserShares;
  // The rows are replaced: a check still running gives way, and marks found already are kept.
  if (app.rowsReplacing) app.rowsReplacing(app);
  w.DeleteAllRows(list);
  s.hits.clear();
  s.userShares.clear();
  // Read after the rows are deleted, and passed to each MarkRow for the rows appended below.
  const unsigned generation = w.RowsGeneration(list);
  bool unchecked = false;
  int selected = -1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ListRow& row = rows[i];
    if (!keep(row)) {
      // i is the row's index in the whole list as passed in; TakeWholeList uses it later to put
      // the row back where it stood.
      s.hidden.push_back(
          {i, std::move(row.hit), std::move(row.share), std::move(row.cells), static_cast<int>(row.mark)});
      continue;
    }
    const int r = w.AppendRow(list);
    // A row with fewer cells than kColumns leaves the other cells unset.
    for (int c = 0; c < kColumns && c < static_cast<int>(row.cells.size()); ++c)
      w.SetCell(list, r, c, row.cells[c]);
    if (row.mark != RowMark::None) w.MarkRow(list, r, row.mark, generation);
    // Only shown rows count, so a hidden row without a mark never runs rowsListed.
    unchecked = unchecked || row.mark == RowMark::None;
    // The selection follows its record to the row's new index; if that row is hidden, no row is
    // selected.
    if (row.wasSelected) selected = r;
    if (shares)
      s.userShares.push_back(std::move(row.share));
    else
      s.hits.push_back(std::move(row.hit));
  }
  if (selected >= 0) w.SetSelected(list, selected);
  // Rows the check had not reached yet are checked now.
  if (announce && unchecked && app.rowsListed) app.rowsListed(app);
}

bool Passes(const ResultFilter& f, const ListRow& row) {
  // Missing cells read as empty text, and RowPasses lets an empty size through the size bounds.
  return RowPasses(f, row.cells.empty() ? Text() : row.cells[0], row.cells.size() > 1 ? row.cells[1] : Text(),
                   row.mark);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // Each byte is cast to unsigned char first, so bytes above 127 in UTF-8 names are valid
  // arguments to tolower.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

FileKind FileKindOf(std::string_view fileName) {
  // The last dot counts: "a.tar.gz" gives "gz", an archive; "Titanic.MKV" gives "mkv", a video.
  const auto dot = fileName.rfind('.');
  // No dot, or a dot as the last character, means no extension.
  if (dot == std::string_view::npos || dot + 1 >= fileName.size()) return FileKind::Any;
  const std::string extension = Lower(fileName.substr(dot + 1));
  for (const KindExtensions& k : kKinds)
    if (std::find(k.extensions.begin(), k.extensions.end(), extension) != k.extensions.end()) return k.kind;
  return FileKind::Any;
}

bool FileKindNamed(std::string_view name, FileKind& out) {
  // "all" is not in the table; a name not found leaves out untouched and returns false.
  if (name == "all") {
    out = FileKind::Any;
    return true;
  }
  for (const KindExtensions& k : kKinds) {
    if (k.cliName == name) {
      out = k.kind;
      return true;
    }
  }
  return false;
}

Text FileKindCaption(FileKind kind) {
  for (const KindExtensions& k : kKinds)
    if (k.kind == kind) return Text(k.caption);
  // Any has no table entry and falls through to this caption.
  return "全部";
}

// True only when every field equals a default-constructed ResultFilter's.
bool FilterShowsAll(const ResultFilter& filter) { return filter == ResultFilter{}; }

bool RowPasses(const ResultFilter& f, std::string_view fileName, std::string_view size, RowMark mark) {
  if (f.kind != FileKind::Any && FileKindOf(fileName) != f.kind) return false;
  // A bound of -1 means none; a size that does not read as bytes (negative, as for an empty cell)
  // is never hidden by the bounds.
  if (f.minBytes >= 0 || f.maxBytes >= 0) {
    const std::int64_t bytes = SizeInBytes(size);
    // Both bounds are inclusive: with maxBytes at 1 GiB, "1G" passes and "1.2G" is hidden.
    if (bytes >= 0 && ((f.minBytes >= 0 && bytes < f.minBytes) || (f.maxBytes >= 0 && bytes > f.maxBytes)))
      return false;
  }
  // Only Dead hides a row; Unknown, Locked and None stay shown.
  return !(f.hideDead && mark == RowMark::Dead);
}

void RestoreHiddenRows(App& app, bool announce) {
  // Nothing hidden: the list stays as it is and neither hook runs.
  if (app.search.hidden.empty()) return;
  ListRows(
      app, TakeWholeList(app), [](const ListRow&) { return true; }, announce);
}

void RelistInOrder(
    App& app,
    const std::function<std::vector<std::size_t>(std::size_t count, const RowCells& cellsOf)>& order) {
  std::vector<ListRow> rows = TakeWholeList(app);
  const std::vector<std::size_t> newOrder =
      order(rows.size(), [&](std::size_t r) -> const std::vector<Text>& { return rows[r].cells; });
  std::vector<ListRow> ordered;
  ordered.reserve(rows.size());
  for (const std::size_t r : newOrder)
    if (r < rows.size()) ordered.push_back(std::move(rows[r]));
  const ResultFilter f = app.search.filter;
  ListRows(app, std::move(ordered), [&](const ListRow& row) { return Passes(f, row); });
}

void ApplyResultFilter(App& app) {
  const ResultFilter f = app.search.filter;
  // Nothing to hide and nothing hidden: no relisting, no hooks. A filter that shows all with rows
  // hidden still relists, so every hidden row comes back.
  if (FilterShowsAll(f) && app.search.hidden.empty()) return;
  ListRows(app, TakeWholeList(app), [&](const ListRow& row) { return Passes(f, row); });
}

namespace {

// The filter timer's period: a row found gone disappears within half a second.
constexpr int kFilterTickMs = 500;

// A size box's bound: -1 for an empty box; false when the text is no size.
bool SizeBound(const Text& text, std::int64_t& bound) {
  const Text typed = TrimBlanks(text);
  // An empty box gives -1 and succeeds; a text that does not read as a size gives a negative bound
  // and fails.
  bound = typed.empty() ? -1 : SizeBoundInBytes(typed);
  return typed.empty() || bound >= 0;
}

}  // namespace

void FilterRowChanged(App& app) {
  WindowModel& w = app.window;
  ResultFilter f = app.search.filter;
  const int kind = w.GetSelected(Text(kKindChoice));
  // Selection 0, or any index outside the kinds, gives Any; the choice's items follow FileKind's
  // order.
  f.kind =
      kind > 0 && kind <= static_cast<int>(FileKind::Image) ? static_cast<FileKind>(kind) : FileKind::Any;
  std::int64_t low = f.minBytes, high = f.maxBytes;
  // The two bounds are taken together: if either box is refused, both keep their old values.
  // Example: min "100M", max "x" shows the message and changes neither.
  if (!SizeBound(w.GetText(Text(kMinSizeBox)), low) || !SizeBound(w.GetText(Text(kMaxSizeBox)), high)) {
    w.MessageBox("大小请写成 700K、100M 或 2G 这样的数，或者留空。");
  } else if (low >= 0 && high >= 0 && low > high) {
    w.MessageBox("最小的大小比最大的还大，请重新填写。");
  } else {
    f.minBytes = low;
    f.maxBytes = high;
  }
  // The kind and the hide box are taken, and the list narrowed, even after a size was refused.
  f.hideDead = w.GetSelected(Text(kHideDeadBox)) == 1;
  app.search.filter = f;
  ApplyResultFilter(app);
  // Period 0 stops the timer; while the box is ticked, rows found gone are hidden every half
  // second.
  w.SetTimerPeriod(Text(kFilterTimer), f.hideDead ? kFilterTickMs : 0);
}

void HideRowsFoundDead(App& app) {
  WindowModel& w = app.window;
  // The box was unticked: the timer has nothing to do.
  if (!app.search.filter.hideDead) {
    w.SetTimerPeriod(Text(kFilterTimer), 0);
    return;
  }
  const std::vector<RowMark> marks = w.RowMarks(Text(kResultList));
  // Only marks of shown rows are read: a Dead mark there means a row to hide now.
  if (std::find(marks.begin(), marks.end(), RowMark::Dead) != marks.end()) ApplyResultFilter(app);
  // Nothing more will be found once every row has its mark; a new list starts the timer again.
  const std::vector<RowMark> after = w.RowMarks(Text(kResultList));
  if (std::find(after.begin(), after.end(), RowMark::None) == after.end())
    w.SetTimerPeriod(Text(kFilterTimer), 0);
}

void BindFilterEvents(App& app) {
  // The bindings keep a raw pointer, so app must outlive the window's handlers.
  App* a = &app;
  WindowModel& w = app.window;
  w.Bind(Text(kKindChoice), Event::ItemSelected, [a](int) { FilterRowChanged(*a); });
  for (const std::string_view box : {kMinSizeBox, kMaxSizeBox})
    w.Bind(Text(box), Event::KeyPressed, [a](int key) {
      // Key 13 is Enter; other keys leave the typed text unread.
      if (key == 13) FilterRowChanged(*a);
    });
  w.Bind(Text(kHideDeadBox), Event::Clicked, [a](int) { FilterRowChanged(*a); });
  w.Bind(Text(kFilterTimer), Event::Tick, [a](int) { HideRowsFoundDead(*a); });
}

}  // namespace sarvoke
