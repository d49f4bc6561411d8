#include "share/download_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/event_pump.h"
#include "platform/files.h"
#include "share/json_text.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

constexpr std::string_view kListHeading = "# gid\tname\tshare page\thanded over (seconds since 1970, UTC)\n";
// A list of kDownloadListLimit lines of the longest fields stays well below this.
constexpr std::size_t kListReadLimit = std::size_t{8} << 20;
// Fields longer than this are cut, so that one odd address cannot grow the list without bound.
constexpr std::size_t kNameLimit = 1024, kAddressLimit = 4096;
// A running download stops at aria2's next turn; its result can be removed only then.
constexpr int kRemoveResultTries = 20;
constexpr int kRemoveResultPauseMs = 100;

// What aria2 is asked of each download.
constexpr const char* kStatusKeys[] = {"gid",   "status", "totalLength", "completedLength", "downloadSpeed",
                                       "files", "dir",    "errorCode",   "errorMessage"};

bool IsGid(std::string_view s) {
  return s.size() == 16 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// `text` without control characters (a tab or a line break would break the list's lines), cut to at most
// `limit` bytes on a character's boundary.
Text FieldText(const Text& text, std::size_t limit) {
  Text out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = CharLengthAt(text, i);
    if (out.size() + n > limit) break;
    const auto b = static_cast<unsigned char>(text[i]);
    if (n == 1 && (b < 0x20 || b == 0x7F))
      out += ' ';
    else
      out.append(text, i, n);
    i += n;
  }
  return out;
}

// A time in the list: seconds since 1970, as digits with an optional minus sign.
bool ReadSeconds(std::string_view text, std::int64_t& out) {
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && p == text.data() + text.size();
}

// The part of a path or an address after its last slash, with its query or without.
Text LastPart(std::string_view address, bool withQuery = false) {
  address = address.substr(0, address.find('#'));
  const std::size_t q = address.find('?');
  std::string_view path = address.substr(0, q);
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const std::size_t slash = path.find_last_of("/\\");
  const Text last(slash == std::string_view::npos ? path : path.substr(slash + 1));
  return withQuery && q != std::string_view::npos ? last + Text(address.substr(q)) : last;
}

// A count that aria2 writes as a string of digits; 0 for anything else.
std::int64_t Count(const JsonValue* v) {
  if (!v) return 0;
  if (v->kind == JsonValue::Kind::Number)
    return v->number > 0 && v->number < 9e18 ? std::int64_t(v->number) : 0;
  if (v->kind != JsonValue::Kind::String) return 0;
  std::int64_t n = 0;
  const auto [p, ec] = std::from_chars(v->text.data(), v->text.data() + v->text.size(), n);
  return ec == std::errc() && p == v->text.data() + v->text.size() && n > 0 ? n : 0;
}

std::string StringOf(const JsonValue* v) {
  return v && v->kind == JsonValue::Kind::String ? v->text : std::string();
}

const JsonValue* FirstItem(const JsonValue* v) {
  return v && v->kind == JsonValue::Kind::Array && !v->items.empty() ? &v->items[0] : nullptr;
}

// Each state with aria2's word for it and the user's.
struct StateName {
  DownloadState state;
  std::string_view status, words;
};
constexpr StateName kStateNames[] = {
    {DownloadState::Active, "active", "下载中"}, {DownloadState::Waiting, "waiting", "等待中"},
    {DownloadState::Paused, "paused", "已暂停"}, {DownloadState::Complete, "complete", "已完成"},
    {DownloadState::Error, "error", "出错"},     {DownloadState::Removed, "removed", "已移除"},
    {DownloadState::Gone, "gone", "已移除"},
};

const StateName& NamesOf(DownloadState state) {
  for (const StateName& n : kStateNames)
    if (n.state == state) return n;
  return kStateNames[std::size(kStateNames) - 1];
}

DownloadState StateNamed(std::string_view status) {
  for (const StateName& n : kStateNames)
    if (n.status == status) return n.state;
  return DownloadState::Gone;
}

// The row of `handed` from aria2's tellStatus answer `status` (null when aria2 does not know it).
DownloadRow RowOf(const HandedDownload& handed, const JsonValue* status) {
  DownloadRow row;
  row.gid = handed.gid;
  row.shareUrl = handed.shareUrl;
  row.handedAt = handed.handedAt;
  row.name = handed.name;
  if (status && status->kind == JsonValue::Kind::Object) {
    row.state = StateNamed(StringOf(status->Member("status")));
    row.totalBytes = Count(status->Member("totalLength"));
    row.completedBytes = Count(status->Member("completedLength"));
    row.bytesPerSecond = Count(status->Member("downloadSpeed"));
    row.folder = Utf8ToAnsiText(StringOf(status->Member("dir")));
    if (row.state == DownloadState::Error) {
      const Text why = Utf8ToAnsiText(StringOf(status->Member("errorMessage")));
      const Text code = Utf8ToAnsiText(StringOf(status->Member("errorCode")));
      row.errorMessage = !why.empty() ? why : code.empty() ? Text() : "错误代码 " + code;
    }
    const JsonValue* file = FirstItem(status->Member("files"));
    if (row.name.empty() && file) row.name = Utf8ToAnsiText(LastPart(StringOf(file->Member("path"))));
    const JsonValue* uri = file ? FirstItem(file->Member("uris")) : nullptr;
    if (row.name.empty() && uri) row.name = Utf8ToAnsiText(LastPart(StringOf(uri->Member("uri"))));
  }
  // A share page's address says which share only in its query ("link?shareid=1010&uk=2004").
  if (row.name.empty()) row.name = LastPart(handed.shareUrl, true);
  if (row.name.empty()) row.name = handed.gid;
  if (row.totalBytes > 0) row.progress = std::min(1.0, double(row.completedBytes) / double(row.totalBytes));
  if (row.state == DownloadState::Complete) row.progress = 1;
  if (row.state == DownloadState::Active && row.bytesPerSecond > 0 && row.totalBytes > 0)
    row.secondsLeft = std::max<std::int64_t>(0, row.totalBytes - row.completedBytes) / row.bytesPerSecond;
  return row;
}

Text NotRunningMessage(const Aria2Endpoint& endpoint, const Text& failure) {
  return Text(kAria2NotRunning) + "：请先启动 aria2c --enable-rpc（地址 " + endpoint.address + "）\n原因：" +
         failure;
}

// The JSON object that aria2 answered with, in `v`; false when there is none, and `why` says so to the
// user (no daemon, no aria2 at the address).
bool ReadAnswerObject(const Aria2Endpoint& endpoint, const HttpBatchAnswer& answer, JsonValue& v, Text& why) {
  if (!answer.answered) {
    why = NotRunningMessage(endpoint, answer.failure);
    return false;
  }
  const std::string_view body(reinterpret_cast<const char*>(answer.body.data()), answer.body.size());
  if (ParseJson(body, v) && v.kind == JsonValue::Kind::Object) return true;
  why = NotAria2Message(endpoint, answer.status);
  return false;
}

// aria2's reason (UTF-8) in the answer `v` of a call it refused; "" for none.
std::string ErrorReason(const JsonValue& v) {
  const JsonValue* error = v.Member("error");
  return StringOf(error ? error->Member("message") : nullptr);
}

Text ReasonText(const std::string& why) {
  return why.empty() ? Text("（没有说明原因）") : Utf8ToAnsiText(why);
}

// One call of `method` on the download `gid`, as far as this file needs to know its outcome.
struct CallReply {
  enum class Kind { Done, Failed, Unusable } kind = Kind::Unusable;
  Text why;  // Failed: aria2's error; Unusable: the message for the user (no daemon, no aria2, wrong token)
};

CallReply CallOnDownload(const Aria2Endpoint& endpoint, const char* method, const Text& gid) {
  std::string params;
  if (!endpoint.secret.empty()) params += JsonQuoted("token:" + AnsiToUtf8(endpoint.secret)) + ",";
  params += JsonQuoted(AnsiToUtf8(gid));
  const std::string body = "{\"jsonrpc\":\"2.0\",\"id\":" + JsonQuoted(NextAria2RequestId()) +
                           ",\"method\":" + JsonQuoted(method) + ",\"params\":[" + params + "]}";
  CallReply reply;
  JsonValue v;
  if (!ReadAnswerObject(endpoint, CallAria2(endpoint, body, kDownloadRpcTimeoutMs), v, reply.why))
    return reply;
  if (v.Member("result")) {
    reply.kind = CallReply::Kind::Done;
    return reply;
  }
  const std::string why = ErrorReason(v);
  if (IsAria2Unauthorized(why)) {
    reply.why = Aria2WrongTokenMessage(endpoint);
    return reply;
  }
  reply.kind = CallReply::Kind::Failed;
  reply.why = ReasonText(why);
  return reply;
}

DownloadActionOutcome Act(const Aria2Endpoint& endpoint, const DownloadRow& row, const char* method,
                          const Text& doneWords, const Text& failedWords) {
  const CallReply reply = CallOnDownload(endpoint, method, row.gid);
  DownloadActionOutcome out;
  out.done = reply.kind == CallReply::Kind::Done;
  if (out.done)
    out.message = doneWords + "：" + row.name;
  else if (reply.kind == CallReply::Kind::Failed)
    out.message = failedWords + "“" + row.name + "”：" + reply.why;
  else
    out.message = reply.why;
  return out;
}

// Waits `ms` with the window painting.
void WaitPainting(int ms) {
  for (int waited = 0; waited < ms && !WaitCancelled(); waited += 10) {
    LetPendingEventsRun();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string DownloadListPath(const std::string& runDirectory) {
  // Beside the settings file, joined as its path is.
  return runDirectory + static_cast<char>(std::filesystem::path::preferred_separator) +
         std::string(kDownloadListFileName);
}

std::vector<HandedDownload> ParseDownloadList(std::string_view utf8) {
  std::vector<HandedDownload> out;
  for (std::size_t start = 0; start < utf8.size();) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
      const std::size_t tab = line.find('\t', at);
      fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    HandedDownload d;
    if (fields.size() != 4 || !IsGid(fields[0]) || !ReadSeconds(fields[3], d.handedAt)) continue;
    d.gid = Text(fields[0]);
    d.name = Utf8ToAnsiText(fields[1]);
    d.shareUrl = Utf8ToAnsiText(fields[2]);
    out.push_back(std::move(d));
  }
  return out;
}

std::string DownloadListText(const std::vector<HandedDownload>& list) {
  std::string out(kListHeading);
  for (const HandedDownload& d : list) {
    out += AnsiToUtf8(FieldText(d.gid, 16)) + "\t" + AnsiToUtf8(FieldText(d.name, kNameLimit)) + "\t" +
           AnsiToUtf8(FieldText(d.shareUrl, kAddressLimit)) + "\t" + std::to_string(d.handedAt) + "\n";
  }
  return out;
}

std::vector<HandedDownload> ReadDownloadList(const std::string& runDirectory) {
  Bytes bytes;
  if (ReadSmallFile(DownloadListPath(runDirectory), kListReadLimit, bytes) != SmallFileRead::Ok) return {};
  return ParseDownloadList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// Changes of the list are read, changed and written whole: one at a time in this process, so that a
// download handed over on one thread while another removes one is not lost. (Two programs changing it at
// the same moment can still lose one change.)
std::mutex listChange;

// The list as it stands, in `out`; false when there is one that cannot be read (and so must not be
// written over).
bool LoadListForChange(const std::string& runDirectory, std::vector<HandedDownload>& out) {
  Bytes bytes;
  const SmallFileRead read = ReadSmallFile(DownloadListPath(runDirectory), kListReadLimit, bytes);
  if (read == SmallFileRead::Missing) return true;
  if (read != SmallFileRead::Ok) return false;
  out = ParseDownloadList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

}  // namespace

bool RecordHandedDownload(const std::string& runDirectory, const HandedDownload& download) {
  if (!IsGid(download.gid)) return false;
  const std::lock_guard<std::mutex> oneAtATime(listChange);
  std::vector<HandedDownload> list;
  if (!LoadListForChange(runDirectory, list)) return false;
  std::erase_if(list, [&](const HandedDownload& d) { return d.gid == download.gid; });
  list.push_back(download);
  if (list.size() > kDownloadListLimit) list.erase(list.begin(), list.end() - kDownloadListLimit);
  return WriteWholeFile(DownloadListPath(runDirectory), DownloadListText(list));
}

bool ForgetHandedDownload(const std::string& runDirectory, const Text& gid) {
  const std::lock_guard<std::mutex> oneAtATime(listChange);
  std::vector<HandedDownload> list;
  if (!LoadListForChange(runDirectory, list)) return false;
  if (std::erase_if(list, [&](const HandedDownload& d) { return d.gid == gid; }) == 0) return true;
  return WriteWholeFile(DownloadListPath(runDirectory), DownloadListText(list));
}

Text DownloadStateWords(DownloadState state) { return Text(NamesOf(state).words); }

std::string_view DownloadStatusName(DownloadState state) { return NamesOf(state).status; }

bool DownloadEnded(DownloadState state) {
  return state == DownloadState::Complete || state == DownloadState::Error ||
         state == DownloadState::Removed || state == DownloadState::Gone;
}

Text DownloadStateText(const DownloadRow& row) {
  const Text words = DownloadStateWords(row.state);
  return row.state == DownloadState::Error && !row.errorMessage.empty() ? words + "：" + row.errorMessage
                                                                        : words;
}

Text SizeText(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(std::max<std::int64_t>(bytes, 0)) + "B";
  const char units[] = {'K', 'M', 'G', 'T', 'P', 'E'};
  double value = double(bytes) / 1024;
  std::size_t unit = 0;
  // Rounded as it is shown (a tenth below 100, whole above), so that 1023.96K shows as 1M.
  const auto shown = [](double v) { return v < 99.95 ? std::round(v * 10) / 10 : std::round(v); };
  while (shown(value) >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 99.95 ? "%.1f" : "%.0f", shown(value));
  Text t = text;
  if (t.ends_with(".0")) t.resize(t.size() - 2);
  return t + units[unit];
}

Text DurationText(std::int64_t seconds) {
  if (seconds < 0) return "-";
  char text[40];
  const std::int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  if (h > 0)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(h),
                  static_cast<long long>(m), static_cast<long long>(s));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(m), static_cast<long long>(s));
  return text;
}

std::vector<Text> DownloadRowColumns(const DownloadRow& row) {
  const bool sized = row.totalBytes > 0 || row.state == DownloadState::Complete;
  const Text percent = sized ? std::to_string(static_cast<int>(std::floor(row.progress * 100))) + "%" : "-";
  return {row.name, sized ? SizeText(row.totalBytes) : Text("-"), SizeText(row.completedBytes), percent,
          // aria2 keeps the last speed of a download it has just paused: only a running one has a speed.
          row.state == DownloadState::Active ? SizeText(row.bytesPerSecond) + "/s" : Text("-"),
          DurationText(row.secondsLeft), DownloadStateText(row)};
}

std::string Aria2StatusRequest(const Aria2Endpoint& endpoint, const std::vector<HandedDownload>& downloads,
                               const std::string& id) {
  const std::string token =
      endpoint.secret.empty() ? "" : JsonQuoted("token:" + AnsiToUtf8(endpoint.secret)) + ",";
  std::string keys;
  for (const char* k : kStatusKeys) keys += (keys.empty() ? "" : ",") + JsonQuoted(k);
  std::string calls;
  for (const HandedDownload& d : downloads) {
    calls += calls.empty() ? "" : ",";
    calls += "{\"methodName\":\"aria2.tellStatus\",\"params\":[" + token + JsonQuoted(AnsiToUtf8(d.gid)) +
             ",[" + keys + "]]}";
  }
  return "{\"jsonrpc\":\"2.0\",\"id\":" + JsonQuoted(id) + ",\"method\":\"system.multicall\",\"params\":[[" +
         calls + "]]}";
}

DownloadTable ReadDownloadTableAnswer(const Aria2Endpoint& endpoint,
                                      const std::vector<HandedDownload>& downloads,
                                      const HttpBatchAnswer& answer) {
  DownloadTable table;
  JsonValue v;
  if (!ReadAnswerObject(endpoint, answer, v, table.message)) return table;
  const JsonValue* result = v.Member("result");
  if (!result || result->kind != JsonValue::Kind::Array) {
    const std::string why = ErrorReason(v);
    if (IsAria2Unauthorized(why))
      table.message = Aria2WrongTokenMessage(endpoint);
    else if (v.Member("error"))
      table.message = "aria2 没有回答下载任务的状态：" + ReasonText(why);
    else
      table.message = NotAria2Message(endpoint, answer.status);
    return table;
  }
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    // Each call's answer is its result in an array of one, or an error object of its own.
    const JsonValue* slot = i < result->items.size() ? &result->items[i] : nullptr;
    if (slot && slot->kind == JsonValue::Kind::Object &&
        IsAria2Unauthorized(StringOf(slot->Member("message")))) {
      table.rows.clear();
      table.message = Aria2WrongTokenMessage(endpoint);
      return table;
    }
    table.rows.push_back(RowOf(downloads[i], FirstItem(slot)));
  }
  table.ok = true;
  return table;
}

DownloadTable AskDownloadTable(const Aria2Endpoint& endpoint, const std::vector<HandedDownload>& downloads) {
  if (downloads.empty()) return DownloadTable{true, {}, {}};
  const std::string body = Aria2StatusRequest(endpoint, downloads, NextAria2RequestId());
  return ReadDownloadTableAnswer(endpoint, downloads, CallAria2(endpoint, body, kDownloadRpcTimeoutMs));
}

DownloadTable ReadDownloadTable(const std::string& runDirectory, const Aria2Endpoint& endpoint) {
  return AskDownloadTable(endpoint, ReadDownloadList(runDirectory));
}

DownloadActionOutcome PauseDownload(const Aria2Endpoint& endpoint, const DownloadRow& row) {
  return Act(endpoint, row, "aria2.pause", "已暂停", "无法暂停");
}

DownloadActionOutcome ResumeDownload(const Aria2Endpoint& endpoint, const DownloadRow& row) {
  return Act(endpoint, row, "aria2.unpause", "已继续", "无法继续");
}

DownloadActionOutcome RemoveDownload(const std::string& runDirectory, const Aria2Endpoint& endpoint,
                                     const DownloadRow& row) {
  DownloadActionOutcome out;
  const bool running = !DownloadEnded(row.state);
  if (running) {
    // An error here means it ended meanwhile; removing its result below settles it either way.
    const CallReply stop = CallOnDownload(endpoint, "aria2.remove", row.gid);
    if (stop.kind == CallReply::Kind::Unusable) return DownloadActionOutcome{false, stop.why};
  }
  if (row.state != DownloadState::Gone) {
    for (int attempt = 0;; ++attempt) {
      const CallReply forget = CallOnDownload(endpoint, "aria2.removeDownloadResult", row.gid);
      if (forget.kind == CallReply::Kind::Unusable) return DownloadActionOutcome{false, forget.why};
      // A result aria2 cannot remove is one of a download still stopping, or one it no longer has.
      if (forget.kind == CallReply::Kind::Done || !running || attempt + 1 >= kRemoveResultTries) break;
      WaitPainting(kRemoveResultPauseMs);
    }
  }
  out.done = ForgetHandedDownload(runDirectory, row.gid);
  out.message = out.done ? "已移除：" + row.name
                         : "已在 aria2 中移除“" + row.name + "”，但未能把它从下载列表“" +
                               Utf8ToAnsiText(DownloadListPath(runDirectory)) + "”中删去。";
  return out;
}

}  // namespace sarvoke
