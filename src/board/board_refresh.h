// Reading the board from its mailbox and refreshing the "建议反馈" tab on a worker thread.
//
//   RefreshBoard(app);   // the board buttons go grey; a worker reads the newest mail and shows page 1
#pragma once

#include "app/app.h"
#include "platform/pop3_client.h"

namespace sarvoke {

inline constexpr std::string_view kPop3Failed = "连接收信服务器失败";
// The newest mail came whole but its entries could not be read within the pattern search's budget: the
// board is neither shown in part nor taken for empty.
inline constexpr std::string_view kBoardUnreadable = "留言板的内容无法读取，请联系管理员。";
inline constexpr std::string_view kNoEntriesPage = "还没有任何人发表留言，快来抢沙发吧~";
inline constexpr std::string_view kNoBoardFolder =
    "无法使用留言板的缓存文件夹（它不是您自己的文件夹），留言板无法显示。";

// What reading the board's newest mail came to.
enum class BoardRead {
  Entries,     // the mail holds at least one entry
  NoEntries,   // the mailbox is empty, or its newest mail holds no entry
  Failed,      // the mailbox's status or the mail could not be read
  Unreadable,  // the mail was read, but its entries could not be told apart in time
};

// Reads the newest mail of the logged-in session into board.boardText and its entries (entries, and the
// board text on failure, are left as they were unless it holds some).
BoardRead ReadBoard(App& app, Pop3Session& session);

// Who started a refresh. One started by the window's creation says a failure on the board's page instead
// of in a box: the user has asked for nothing yet, and "刷新" tries again. One that follows a post says
// nothing of a failure and leaves the page as it was: the post's own box has spoken.
enum class RefreshCause { User, WindowCreated, AfterPost };
// What the board's page says when the refresh at start failed with `message`.
Text StartFailurePage(const Text& message);

// Starts a refresh on a worker thread and returns at once.
void RefreshBoard(App& app, RefreshCause cause = RefreshCause::User);

// The refresh itself, as the worker runs it (tests call it directly).
void RunBoardRefresh(App& app, RefreshCause cause = RefreshCause::User);

// Binds "刷新" and the paging controls.
void BindBoardEvents(App& app);

}  // namespace sarvoke
