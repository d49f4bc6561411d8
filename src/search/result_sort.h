// Sorting the result list 超级列表框1 by one of its columns. The records of the list that listMode names
// are reordered with the rows, so that row r stays record r for every action, and each row keeps the mark
// the dead-share check gave it. A new search, page or listing shows the site's order again.
//
//   SortResultList(app, kSortBySize, false);   // smallest first; a row without a size last
//   ResultListHeaderClicked(app, 1);           // the header "文件大小": by size; again: the other way
#pragma once

#include <cstdint>

#include "app/app.h"

namespace sarvoke {

// The list's columns, as their headers name them.
enum SortColumn { kSortByName = 0, kSortBySize, kSortBySharer, kSortByTime, kSortByDownloads };

// The bytes a size text stands for ("800K", "1.2M", "2G", "512B", "12.5 MB"); -1 for none.
std::int64_t SizeInBytes(std::string_view size);
// A size bound as a user writes one ("700K", "100M", "2G"): a number first; -1 when it reads as no size.
std::int64_t SizeBoundInBytes(std::string_view text);

// Sorts the list by `column` (a SortColumn), ascending or descending; rows of equal keys keep their
// order, and rows without a key (an empty size or time) come last either way. Does nothing for another
// column.
void SortResultList(App& app, int column, bool descending);

// A click on the header of `column`: sorts by it, ascending, or the other way when the list is sorted by
// it already.
void ResultListHeaderClicked(App& app, int column);

}  // namespace sarvoke
