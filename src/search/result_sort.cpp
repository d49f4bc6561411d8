#include "search/result_sort.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "search/result_filter.h"

namespace sarvoke {
namespace {

constexpr std::string_view kResultList = "超级列表框1";

// What a row is sorted by: a number, or a text compared bytewise (code page 936 orders its characters
// as a Chinese reader expects: by pinyin across the common ones).
struct Key {
  bool present = true;
  std::int64_t number = 0;
  std::vector<std::int64_t> numbers;  // a time: its digit groups, in order
  Text text;
};

// The digit groups of a time text, whatever separates them ("2013-04-02 20:15", "2013/02/11 09/30/00").
std::vector<std::int64_t> DigitGroups(std::string_view text) {
  std::vector<std::int64_t> out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      if (v < INT64_MAX / 10 - 10) v = v * 10 + (text[i] - '0');
    out.push_back(v);
  }
  return out;
}

Key KeyOf(int column, const Text& name, const Text& size, const Text& sharer, const Text& time,
          const Text& downloads) {
  Key k;
  switch (column) {
    case kSortByName:
      k.text = name;
      break;
    case kSortBySharer:
      k.text = sharer;
      break;
    case kSortBySize:
      k.number = SizeInBytes(size);
      k.present = k.number >= 0;
      break;
    case kSortByTime:
      k.numbers = DigitGroups(time);
      k.present = !k.numbers.empty();
      break;
    case kSortByDownloads: {
      const std::vector<std::int64_t> n = DigitGroups(downloads);
      k.present = !n.empty();
      k.number = k.present ? n.front() : 0;
      break;
    }
  }
  return k;
}

// -1, 0 or 1 as `a` comes before, with or after `b` ascending.
int Compare(const Key& a, const Key& b) {
  if (a.numbers != b.numbers) return a.numbers < b.numbers ? -1 : 1;
  if (a.number != b.number) return a.number < b.number ? -1 : 1;
  if (a.text != b.text) return a.text < b.text ? -1 : 1;
  return 0;
}

}  // namespace

std::int64_t SizeBoundInBytes(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
  return SizeInBytes(text);
}

std::int64_t SizeInBytes(std::string_view size) {
  std::size_t i = 0;
  while (i < size.size() && size[i] == ' ') ++i;
  long double value = 0;
  bool digits = false;
  for (; i < size.size() && size[i] >= '0' && size[i] <= '9'; ++i, digits = true)
    value = value * 10 + (size[i] - '0');
  if (i < size.size() && size[i] == '.') {
    long double scale = 0.1L;
    for (++i; i < size.size() && size[i] >= '0' && size[i] <= '9'; ++i, scale /= 10, digits = true)
      value += (size[i] - '0') * scale;
  }
  if (!digits) return -1;
  while (i < size.size() && size[i] == ' ') ++i;
  const char unit = i < size.size() ? static_cast<char>(size[i] & ~0x20) : 'B';
  long double factor = 1;
  switch (unit) {
    case 'B':
      break;
    case 'K':
      factor = 1024.0L;
      break;
    case 'M':
      factor = 1024.0L * 1024;
      break;
    case 'G':
      factor = 1024.0L * 1024 * 1024;
      break;
    case 'T':
      factor = 1024.0L * 1024 * 1024 * 1024;
      break;
    default:
      return -1;
  }
  const long double bytes = value * factor;
  return bytes > 9.0e18L ? INT64_MAX : static_cast<std::int64_t>(bytes);
}

void SortResultList(App& app, int column, bool descending) {
  if (column < kSortByName || column > kSortByDownloads) return;
  // The whole list is sorted, hidden rows included (they stay hidden), in one pass over its rows: the
  // records go with their rows' cells and marks.
  RelistInOrder(app, [&](std::size_t count, const RowCells& cellsOf) {
    std::vector<Key> keys;
    keys.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
      const std::vector<Text>& c = cellsOf(r);
      const auto cell = [&](std::size_t k) { return k < c.size() ? c[k] : Text(); };
      keys.push_back(KeyOf(column, cell(0), cell(1), cell(2), cell(3), cell(4)));
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (keys[a].present != keys[b].present) return keys[a].present;  // rows without a key last
      const int c = Compare(keys[a], keys[b]);
      return descending ? c > 0 : c < 0;
    });
    return order;
  });
  app.search.sortColumn = column;
  app.search.sortDescending = descending;
  app.window.SetSortIndicator(Text(kResultList), column, descending);
}

void ResultListHeaderClicked(App& app, int column) {
  const SearchState& s = app.search;
  SortResultList(app, column, s.sortColumn == column ? !s.sortDescending : false);
}

}  // namespace sarvoke
