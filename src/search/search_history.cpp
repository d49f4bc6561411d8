#include "search/search_history.h"

#include <algorithm>
#include <string>

#include "app/settings.h"
#include "platform/ini_file.h"

namespace sarvoke {
namespace {

constexpr std::string_view kSearchBox = "编辑框1";
// A longer word is still searched for; the history keeps its start (whole characters).
constexpr std::size_t kWordLimit = 200;

std::string KeyOf(std::size_t i) { return "Word" + std::to_string(i + 1); }

// The word as the history keeps it: a pasted line break or tab stands for a space, blanks at the ends
// go, and a long word keeps its start in whole characters.
Text Trimmed(const Text& word) {
  Text t = word;
  for (char& c : t)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return TextLeftWhole(TrimBlanks(t), kWordLimit);
}

// The same word but for the case of its ASCII letters.
bool SameWord(const Text& a, const Text& b) { return AsciiLower(a) == AsciiLower(b); }

void Offer(App& app) {
  std::vector<Text> items = app.search.history;
  if (!items.empty()) items.push_back(Text(kClearHistoryItem));
  app.window.SetItems(Text(kSearchBox), items);
}

void Save(const App& app) {
  const std::string path = SettingsFilePath(app.runDirectory);
  IniFile file;
  const SmallFileRead status = LoadIniFile(path, file);
  // A settings file that could not be read is not replaced by one of the history alone.
  if (status != SmallFileRead::Ok && status != SmallFileRead::Missing) return;
  for (std::size_t i = 0; i < kHistoryLength; ++i) {
    if (i < app.search.history.size()) {
      // Quoted always, so that blanks and quotes at the ends come back as they were.
      SetIniValue(file, kHistorySection, KeyOf(i), "\"" + app.search.history[i] + "\"");
    } else if (!IniValue(file, kHistorySection, KeyOf(i)).empty()) {
      SetIniValue(file, kHistorySection, KeyOf(i), "");  // a word no longer listed
    }
  }
  SaveIniFile(path, file);
}

}  // namespace

void LoadSearchHistory(App& app) {
  IniFile file;
  LoadIniFile(SettingsFilePath(app.runDirectory), file);
  std::vector<Text> words;
  for (std::size_t i = 0; i < kHistoryLength; ++i) {
    const Text word = Trimmed(IniValue(file, kHistorySection, KeyOf(i)));
    if (word.empty()) continue;
    if (std::none_of(words.begin(), words.end(), [&](const Text& w) { return SameWord(w, word); }))
      words.push_back(word);
  }
  app.search.history = std::move(words);
  app.search.historyLoaded = true;
  Offer(app);
}

std::vector<Text> SearchHistory(const App& app) { return app.search.history; }

void RememberSearchWord(App& app, const Text& word) {
  if (!app.search.historyLoaded) return;
  const Text w = Trimmed(word);
  if (w.empty()) return;
  auto& h = app.search.history;
  if (!h.empty() && h.front() == w) return;  // searched again: nothing changes
  h.erase(std::remove_if(h.begin(), h.end(), [&](const Text& old) { return SameWord(old, w); }), h.end());
  h.insert(h.begin(), w);
  if (h.size() > kHistoryLength) h.resize(kHistoryLength);
  Offer(app);
  Save(app);
}

void ClearSearchHistory(App& app) {
  app.search.history.clear();
  Offer(app);
  if (app.search.historyLoaded) Save(app);
}

void SearchHistoryItemPicked(App& app) {
  WindowModel& w = app.window;
  const int picked = w.GetSelected(Text(kSearchBox));
  const auto& h = app.search.history;
  if (picked >= 0 && picked < static_cast<int>(h.size())) {
    w.SetText(Text(kSearchBox), h[picked]);
  } else if (picked == static_cast<int>(h.size()) && !h.empty()) {
    // The clearing item is no word: the box keeps nothing of it.
    ClearSearchHistory(app);
    w.SetText(Text(kSearchBox), Text());
  }
  w.SetSelected(Text(kSearchBox), -1);
}

}  // namespace sarvoke
