/*
 * Reads the board's newest mail over POP3 and turns it into the tab's pages, on a worker thread
 * that RefreshBoard starts after greying the board buttons. RunBoardRefresh logs in and lets
 * ReadBoard fill board.boardText and board.entries, then quits the session. After that it shows a
 * failure as the cause asks, or writes the no-entries page, or reads the settings, builds the
 * pages and renders page 1. Each ending re-enables "刷新", and the no-entries ending also re-enables
 * posting.
 */
#include "board/board_refresh.h"

#include "board/board_controls.h"
#include "board/board_pages.h"
#include "platform/files.h"
#include "platform/mail_text.h"
#include "text/code_page.h"

namespace sarvoke {

BoardRead ReadBoard(App& app, Pop3Session& session) {
  BoardState& b = app.board;
  int count = 0;
  if (!Pop3Status(session, count)) return BoardRead::Failed;
  Text text;
  if (count > 0) {
    // A mail that could not be read is no empty board: the page must not invite a "first" post.
    const Bytes mail = Pop3Retrieve(session, count);
    if (mail.empty()) return BoardRead::Failed;
    text = MailBodyText(mail);
  }
  bool cut = false;
  std::vector<BoardEntry> entries = ParseBoardEntries(text, cut);
  if (cut) return BoardRead::Unreadable;
  // The text is kept even when it holds no entry, while the entries from an earlier read stay as
  // they were.
  b.boardText = std::move(text);
  if (entries.empty()) return BoardRead::NoEntries;
  b.entries = std::move(entries);
  return BoardRead::Entries;
}

Text StartFailurePage(const Text& message) { return message + "（点击“刷新”重试）"; }

void RunBoardRefresh(App& app, RefreshCause cause) {
  WindowModel& w = app.window;
  BoardState& b = app.board;
  const auto fail = [&](std::string_view message) {
    const std::string page = app.boardFolder + "lyb.html";
    // A failure at start writes the hint page and shows it, and if the file cannot be written
    // nothing is shown. A refresh after a post shows nothing at all.
    if (cause == RefreshCause::WindowCreated && !app.boardFolder.empty() &&
        WriteWholeFile(page, StartFailurePage(Text(message)))) {
      w.SetBrowserAddress(Text(kBoardBrowser), Utf8ToAnsiText(page));
    } else if (cause == RefreshCause::User) {
      w.MessageBox(Text(message));
    }
    // The other board buttons stay grey after a failure, so "刷新" is the only way back.
    w.SetDisabled(Text(kRefreshButton), false);
  };
  // Pages are dropped before anything can fail, so a failed refresh leaves none built.
  b.pages.clear();
  // The folder is looked up once and then kept; an empty result means there is no usable folder.
  if (app.boardFolder.empty()) app.boardFolder = BoardCacheFolder();
  if (app.boardFolder.empty()) return fail(kNoBoardFolder);
  const MailboxAccount& a = app.mailbox;
  Pop3Session session;
  if (!Pop3Connect(session, a.pop3Host, a.pop3Port, a.address, a.password, a.pop3WaitMs))
    return fail(kPop3Failed);
  const BoardRead read = ReadBoard(app, session);
  Pop3Quit(session);  // the session ends here, not when the server tires of it
  if (read == BoardRead::Failed || read == BoardRead::Unreadable)
    return fail(read == BoardRead::Failed ? kPop3Failed : kBoardUnreadable);
  if (read == BoardRead::NoEntries) {
    WriteWholeFile(app.boardFolder + "lyb.html", kNoEntriesPage);
    w.SetBrowserAddress(Text(kBoardBrowser), Utf8ToAnsiText(app.boardFolder) + "lyb.html");
    // The page invites the first post: posting, and refreshing, must then be possible.
    w.SetDisabled(Text(kPostButton), false);
    w.SetDisabled(Text(kRefreshButton), false);
    return;
  }
  b.settings = ReadBoardSettings(b.boardText);
  b.entryCount = static_cast<std::int32_t>(b.entries.size());
  BuildBoardPages(app);
  b.currentPage = 1;
  RenderBoardPage(app);
  w.SetDisabled(Text(kRefreshButton), false);
}

void RefreshBoard(App& app, RefreshCause cause) {
  for (std::string_view button : kBoardButtons) app.window.SetDisabled(Text(button), true);
  // If the worker cannot start, only "刷新" comes back, so the user can try again.
  if (!StartWorker(app.shared_from_this(), [cause](App& a) { RunBoardRefresh(a, cause); }))
    app.window.SetDisabled(Text(kRefreshButton), false);
}

void BindBoardEvents(App& app) {
  App* a = &app;
  WindowModel& w = app.window;
  w.Bind("Velmora留言系统按钮14", Event::Clicked, [a](int) { RefreshBoard(*a); });
  w.Bind("Velmora留言系统按钮15", Event::Clicked, [a](int) { BoardPreviousPageClicked(*a); });
  w.Bind("Velmora留言系统按钮16", Event::Clicked, [a](int) { BoardNextPageClicked(*a); });
  w.Bind("Velmora留言系统按钮17", Event::Clicked, [a](int) { BoardGoToPageClicked(*a); });
}

}  // namespace sarvoke
