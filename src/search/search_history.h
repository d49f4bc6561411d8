// The search box's history: the last 20 distinct words searched for, newest first, kept in a section of
// their own in the settings file,
//
//   [SearchHistory]
//   Word1=newest
//   Word2=…
//
// and offered as the search box's items (a drop-down list and completion), with one more item at the end
// that clears them. Only a front-end that loaded the history (the window) adds to it: the command line's
// searches leave the settings file alone.
#pragma once

#include <vector>

#include "app/app.h"

namespace sarvoke {

inline constexpr std::string_view kHistorySection = "SearchHistory";
inline constexpr std::size_t kHistoryLength = 20;
// The last item of the search box's list, under the words.
inline constexpr std::string_view kClearHistoryItem = "清除搜索记录";

// Reads the history from the settings file of app.runDirectory and offers it in the search box.
void LoadSearchHistory(App& app);
// The words as they stand, newest first.
std::vector<Text> SearchHistory(const App& app);
// Puts `word` first (a word already listed moves up; blanks at the ends do not count, nor does case in
// ASCII letters), keeps 20, and writes the section. Does nothing before LoadSearchHistory.
void RememberSearchWord(App& app, const Text& word);
// Empties the history, in the box and in the file.
void ClearSearchHistory(App& app);
// An item of the search box picked from its list: a word is put into the box; the last item clears.
void SearchHistoryItemPicked(App& app);

}  // namespace sarvoke
