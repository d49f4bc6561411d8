// Narrowing the result list 超级列表框1 to a kind of file, a size range and shares not found gone. The
// rows left out are hidden, never dropped: their records, cells and marks wait in search.hidden, and the
// list shows the others in their order, so that row r is still record r for every action. A new search,
// page or listing clears what is hidden; the filter itself stays.
//
//   app.search.filter.kind = FileKind::Video;
//   ApplyResultFilter(app);     // the list shows the videos only
//   RestoreHiddenRows(app);     // every row again, where it stood
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace sarvoke {

// The kind of a file by its name's extension; Any for an extension of no kind (or none).
FileKind FileKindOf(std::string_view fileName);
// The command line's names of the kinds: video, audio, doc, archive, program, image (and all).
bool FileKindNamed(std::string_view name, FileKind& out);
// The window's names of the kinds, in FileKind's order: 全部, 视频, 音乐, 文档, 压缩包, 程序, 图片.
Text FileKindCaption(FileKind kind);

// Whether the filter hides nothing.
bool FilterShowsAll(const ResultFilter& filter);
// Whether a row of this name, size text (as the list shows it) and check mark is shown. A row without a
// size (a sharer's other shares have none) is not hidden by the size bounds: nothing says it is outside.
bool RowPasses(const ResultFilter& filter, std::string_view fileName, std::string_view size, RowMark mark);

// Shows every hidden row again, where it stood in the list. With `announce` false the rows listed hook
// is not run (the caller lists the rows again itself).
void RestoreHiddenRows(App& app, bool announce = true);
// Puts the whole list (hidden rows included) in the order that `order` gives: called with the number of
// rows and their cells, it returns the rows' indices in their new order. The filter then applies as before.
using RowCells = std::function<const std::vector<Text>&(std::size_t row)>;
void RelistInOrder(
    App& app,
    const std::function<std::vector<std::size_t>(std::size_t count, const RowCells& cellsOf)>& order);

// Shows the rows that search.filter lets through, hides the others (hidden rows it lets through come
// back). The selection stays on its record while that is shown.
void ApplyResultFilter(App& app);

// The window's filter row (main_window.h): the kind chosen, the sizes typed (Enter takes them) and the
// box that hides shares found gone, bound to their controls; while that box is ticked, the filter timer
// hides the rows that the running check finds gone.
void BindFilterEvents(App& app);
// Reads the filter row into search.filter and narrows the list by it. A size that reads as none is
// refused with a message and its bound left as it was.
void FilterRowChanged(App& app);
// The filter timer's tick: hides rows found gone since the last tick; stops once every row is checked.
void HideRowsFoundDead(App& app);

}  // namespace sarvoke
