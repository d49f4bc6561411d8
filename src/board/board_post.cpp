#include "board/board_post.h"

#include "board/board_controls.h"
#include "board/board_format.h"
#include "board/board_refresh.h"
#include "net/endpoints.h"
#include "net/http_fetch.h"
#include "platform/mail_text.h"
#include "platform/pop3_client.h"
#include "platform/read_url.h"
#include "platform/smtp_client.h"
#include "platform/threads.h"
#include "text/date_time.h"
#include "text/text_between.h"

namespace sarvoke {
namespace {

// The QQ time and nickname services answer a few bytes; a post waits for each at most this long, so that
// services that never answer cannot keep the window busy for the HTTP stack's minute each.
constexpr long kQqServiceDeadlineMs = 10000;

// A QQ nickname is a few characters; a time text is "2013-04-20 12:00:00". Anything much longer is no
// answer of those services and must not grow every reader's board.
constexpr std::size_t kMaxNicknameBytes = 64;
constexpr std::size_t kMaxTimeBytes = 32;

// Room left in the read limit for the header lines that the servers add to a mail on its way.
constexpr std::size_t kMailHeaderRoom = 64 * 1024;

constexpr std::string_view kReservedMessage = "昵称和留言内容中不可以出现-、\\、|三个字符。";

bool HoldsReserved(std::string_view text) {
  return TextContains(text, "-") || TextContains(text, "\\") || TextContains(text, "|");
}

// A service's answer as it may stand in an entry: without the entry's separators (-, \, |), which would
// cut every later reader's board in the wrong place, without the braces of a setting token, which would
// set the board's settings for every reader, and without line breaks.
Text WithoutReserved(std::string_view text) {
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = CharLengthAt(text, i);
    const char c = text[i];
    if (len > 1 || std::string_view("-\\|{}\r\n").find(c) == std::string_view::npos) out.append(text, i, len);
    i += len;
  }
  return out;
}

// A time as the QQ time service gives it: digits with "-", "/", ":", "." or blanks between them, starting
// with a digit, at most 32 bytes. Anything else is no time and is not written into the board.
bool IsPlausibleTime(std::string_view text) {
  if (text.empty() || text.size() > kMaxTimeBytes || text[0] < '0' || text[0] > '9') return false;
  int digits = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (std::string_view("-/:. ").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return digits >= 6;
}

}  // namespace

Text CheckBoardPost(const App& app, const Text& nickname, const Text& message) {
  if (!app.board.qqMode) {
    if (RemoveBlanks(nickname).empty()) return "请输入昵称。";
    if (HoldsReserved(nickname)) return Text(kReservedMessage);
    if (nickname.size() > 10) return "昵称最多输入5个汉字或10个英文字母。";
    if (nickname == "管理员") return "请勿冒充管理员。";
  }
  if (RemoveBlanks(message).empty()) return "请输入留言内容。";
  if (HoldsReserved(message)) return Text(kReservedMessage);
  if (message.size() > 60) return "留言内容最多输入30个汉字或60个英文字母。";
  if (!app.board.postAllowed) return "您提交速度过快，请稍等一会儿再提交。";
  return Text();
}

Text FetchQqNickname(const Text& qq) {
  const Text page = TextFromBytes(HttpFetch("http://" + CurrentEndpoints().qqProfileHost +
                                                "/fcg-bin/cgi_get_portrait.fcg?uins=" + qq + "&get_nick=1",
                                            {.deadlineMs = kQqServiceDeadlineMs}));
  return TextLeftWhole(WithoutReserved(TextLeftWhole(TextBetween(page, ",\"", "\""), 4 * kMaxNicknameBytes)),
                       kMaxNicknameBytes);
}

Text FetchServerTime() {
  const Text text = TextFromBytes(
      ReadUrl("http://" + CurrentEndpoints().qqTimeHost + "/cgi-bin/cgi_svrtime", kQqServiceDeadlineMs));
  if (text.size() > 4 * kMaxTimeBytes) return Text();
  Text time = TextReplaceAll(text, "\r\n", "");
  const std::size_t first = time.find_first_not_of(" \t\r\n"), last = time.find_last_not_of(" \t\r\n");
  time = first == Text::npos ? Text() : time.substr(first, last - first + 1);
  return IsPlausibleTime(time) ? time : Text();
}

Text LocalTimeText() {
  const TimeFields f = SplitTime(LocalNow());
  return f.year + "-" + f.month + "-" + f.day + " " + f.hour + ":" + f.minute + ":" + f.second;
}

namespace {

// The entry's time: the time service's, or the local time when it gives none (an empty time field would
// merge the entry with the next one for good).
Text EntryTime() {
  Text time = FetchServerTime();
  return time.empty() ? LocalTimeText() : time;
}

}  // namespace

void PostBoardEntry(App& app) {
  WindowModel& w = app.window;
  BoardState& b = app.board;
  const Text nickname = w.GetText(Text(kNicknameBox));
  const Text message = w.GetText(Text(kMessageBox));
  if (const Text refused = CheckBoardPost(app, nickname, message); !refused.empty()) {
    w.MessageBox(refused);
    return;
  }
  for (std::string_view button : kBoardButtons) w.SetDisabled(Text(button), true);
  const MailboxAccount& a = app.mailbox;
  Pop3Session session;
  bool readable = Pop3Connect(session, a.pop3Host, a.pop3Port, a.address, a.password, a.pop3WaitMs);
  int count = 0;
  readable = readable && Pop3Status(session, count);
  Bytes newest;
  if (readable && count > 0) {
    newest = Pop3Retrieve(session, count);
    readable = !newest.empty();
  }
  Pop3Quit(session);
  // The mail is decoded and its entries read off the window's thread: a large board takes a while, and
  // the window keeps painting meanwhile.
  Text boardText;
  std::vector<BoardEntry> entries;
  bool parsed = false, cut = false;
  if (readable) {
    RunPumping([&] {
      if (count > 0) boardText = MailBodyText(newest);
      entries = ParseBoardEntries(boardText, cut);
      parsed = true;
    });
  }
  if (!readable || !parsed || cut) {
    // Mailing the new entry alone, or a part of the board, would take every other post from every
    // reader's board.
    w.MessageBox(Text(cut ? kBoardUnreadable : kPostUnreadableBoard));
    RefreshBoard(app, RefreshCause::AfterPost);
    return;
  }
  b.boardText = std::move(boardText);
  if (!entries.empty()) {
    b.entries = std::move(entries);
    b.boardText = TextReplaceAll(b.boardText, "\r\n", "");
  } else {
    b.boardText.clear();
  }
  // Logged in before the entry is composed: a login that fails then costs no requests to the QQ services.
  SmtpSession smtp;
  if (!SmtpConnect(smtp, a.smtpHost, a.smtpPort, a.address, a.password).empty()) {
    w.MessageBox(Text(kPostFailed));
    RefreshBoard(app, RefreshCause::AfterPost);
    return;
  }
  Text entry;
  if (b.qqMode) {
    const std::vector<Text> items = w.Items(Text(kQqChoice));
    const int chosen = w.GetSelected(Text(kQqChoice));
    const Text qq = chosen >= 0 && chosen < static_cast<int>(items.size()) ? items[chosen] : Text();
    const Text qqNickname = FetchQqNickname(qq);
    const Endpoints e = CurrentEndpoints();
    entry = "<img src=\"http://" + e.qqAvatarHost + "/qzone/" + qq + "/" + qq + "/30\"/>" + qqNickname +
            "(<a href=\"http://" + e.qqChatHost + "/msgrd?v=3&uin=" + qq + "&site=qq&menu=yes\">" + qq +
            "</a>)-" + message + "\\" + EntryTime() + "|";
  } else {
    entry = nickname + "-" + message + "\\" + EntryTime() + "|";
  }
  SmtpMail mail;
  mail.from = a.address;
  mail.to = a.address;
  mail.subject = "聊天内容";
  mail.body = b.boardText + entry;
  // A board mailed over the size that a read takes could never be read again, by anybody.
  std::size_t mailBytes = kMaxMailBytes;
  RunPumping([&] { mailBytes = ComposeMail(mail).size(); });
  if (mailBytes + kMailHeaderRoom > kMaxMailBytes) {
    w.MessageBox(Text(kBoardFull));
    RefreshBoard(app, RefreshCause::AfterPost);
    return;
  }
  const Text error = SmtpSend(smtp, mail);
  if (error.empty()) {
    w.MessageBox(Text(kPostSucceeded));
    b.postAllowed = false;
    w.SetTimerPeriod(Text(kRateGate), kRateGateMs);
  } else {
    w.MessageBox(Text(kPostFailed));
  }
  RefreshBoard(app, RefreshCause::AfterPost);
}

void RateGateTicked(App& app) {
  app.board.postAllowed = true;
  app.window.SetTimerPeriod(Text(kRateGate), 0);
}

void BindPostEvents(App& app) {
  App* a = &app;
  app.window.Bind("Velmora留言系统按钮13", Event::Clicked, [a](int) { PostBoardEntry(*a); });
  app.window.Bind(Text(kRateGate), Event::Tick, [a](int) { RateGateTicked(*a); });
}

}  // namespace sarvoke
