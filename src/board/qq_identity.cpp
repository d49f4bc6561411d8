#include "board/qq_identity.h"

#include "board/board_controls.h"
#include "board/board_pages.h"
#include "net/endpoints.h"
#include "net/http_fetch.h"
#include "platform/files.h"
#include "platform/image_converter.h"
#include "platform/top_level_windows.h"
#include "text/simple_pattern.h"

namespace sarvoke {
namespace {

void ShowNicknamePair(WindowModel& w, bool nickname) {
  w.SetVisible(Text(kNicknameBox), nickname);
  w.SetVisible(Text(kNicknameLabel), nickname);
  w.SetVisible(Text(kQqChoice), !nickname);
  w.SetVisible(Text(kQqAvatarBox), !nickname);
}

// Shows the avatar of `number` from a worker, as the latest pick: a display that finds a later pick made
// meanwhile leaves the picture to that one. On the GUI thread (or at creation, before any pick can come).
void StartAvatarRun(App& app, const Text& number) {
  const unsigned pick = ++app.avatarPick;
  StartWorker(app.shared_from_this(), [pick, number](App& a) { RunQqAvatar(a, pick, number); });
}

}  // namespace

int FindQqNumbers(bool keepList, std::vector<Text>* numbers) {
  const std::vector<Text> titles = TopLevelWindowTitles(kQqWindowClass);
  if (keepList && numbers) {
    SimplePattern pattern;
    CompileSimplePattern(pattern, "[1-9][0-9]{4,}");
    for (const Text& title : titles) {
      const auto m = FindFirstMatch(pattern, title, 1);
      numbers->push_back(m ? PatternMatchText(*m, title) : Text());
    }
  }
  return static_cast<int>(titles.size());
}

void FillQqChoice(App& app) {
  WindowModel& w = app.window;
  std::vector<Text> numbers;
  FindQqNumbers(true, &numbers);
  for (const Text& n : numbers) w.AddItem(Text(kQqChoice), n);
  w.SetSelected(Text(kQqChoice), 1);
  app.board.qqMode = true;
  if (app.workersAtStart && !numbers.empty()) StartAvatarRun(app, numbers.front());
}

void ChooseQqIdentity(App& app) {
  if (FindQqNumbers(false) > 0) {
    FillQqChoice(app);
    ShowNicknamePair(app.window, false);
  } else {
    app.board.qqMode = false;
    ShowNicknamePair(app.window, true);
  }
}

void ShowQqAvatar(App& app) {
  WindowModel& w = app.window;
  const int chosen = w.GetSelected(Text(kQqChoice));
  if (chosen == 0) {
    ++app.avatarPick;  // a display still running shows nothing more
    ShowNicknamePair(w, true);
    app.board.qqMode = false;
    return;
  }
  const std::vector<Text> items = w.Items(Text(kQqChoice));
  if (chosen < 0 || chosen >= static_cast<int>(items.size())) return;
  // The fetch waits for the network and the picture may be costly to read: neither on the window's thread.
  StartAvatarRun(app, items[chosen]);
}

void RunQqAvatar(App& app, unsigned pick, const Text& number) {
  // One run at a time, as all write the same two files; a run whose pick was overtaken while it waited
  // has nothing left to show.
  std::lock_guard lock(app.avatarRun);
  if (app.exiting || app.avatarPick != pick) return;
  // The board's folder holds the avatar's files; it is found again here rather than read from the state
  // that the board's refresh fills on its own worker.
  const std::string folder = BoardCacheFolder();
  if (folder.empty()) return;
  const Bytes picture =
      HttpFetch("http://" + CurrentEndpoints().qqAvatarHost + "/qzone/" + number + "/" + number + "/30");
  WriteWholeFile(folder + "lyb.png", picture);
  ConvertToJpeg(folder + "lyb.png", folder + "lyb.jpg", kAvatarJpegQuality);
  Bytes shown;
  ReadSmallFile(folder + "lyb.jpg", kPictureFileLimit, shown);
  if (app.exiting || app.avatarPick != pick) return;
  app.window.SetPicture(Text(kQqAvatarBox), shown);
}

void BindQqEvents(App& app) {
  App* a = &app;
  app.window.Bind(Text(kQqChoice), Event::ItemSelected, [a](int) { ShowQqAvatar(*a); });
}

}  // namespace sarvoke
