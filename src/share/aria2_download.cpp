/*
 * Hands a row's resolved download link to an aria2 daemon through a JSON-RPC aria2.addUri call.
 * LoadAria2Endpoint reads the address and token from the settings file, and Aria2AddUriRequest
 * builds the body with the link and the download headers. CallAria2 posts it as a single request,
 * and ReadAria2Answer turns the reply into an Aria2Outcome with a message for the user.
 * HandToAria2 records each accepted download in the download list. MenuAria2Download runs this for
 * one selected row, or for each of several rows with one summary message at the end.
 */
#include "share/aria2_download.h"

#include <atomic>

#include "app/settings.h"
#include "platform/ini_file.h"
#include "search/result_parser.h"
#include "share/direct_link.h"
#include "share/download_list.h"
#include "share/json_text.h"
#include "share/share_actions.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// The agent the share page was read with (ReadUrl's): the site hands the file to the same client.
constexpr std::string_view kDownloadAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// aria2's error code for a request whose token does not match its --rpc-secret.
constexpr std::string_view kUnauthorized = "Unauthorized";

// The address in full-width parentheses, for use inside the Chinese messages.
Text Where(const Aria2Endpoint& e) { return "（" + e.address + "）"; }

Text FromUtf8(const std::string& utf8) { return Utf8ToAnsiText(utf8); }

}  // namespace

// The row indexes the record list that listMode names. The suspicious-file mark is cut from the
// front, so the name recorded and reported carries no mark.
Text FileNameOfRow(const App& app, int row) {
  const SearchState& s = app.search;
  Text name = s.listMode == ListMode::UserShares ? s.userShares[row].fileName : s.hits[row].fileName;
  if (name.starts_with(kSuspiciousMark)) name.erase(0, kSuspiciousMark.size());
  return name;
}

// An empty RpcAddress keeps Aria2Endpoint's default address. The secret is taken as read, and may
// be empty.
Aria2Endpoint LoadAria2Endpoint(const std::string& runDirectory) {
  IniFile file;
  LoadIniFile(SettingsFilePath(runDirectory), file);
  Aria2Endpoint e;
  const Text address = IniValue(file, kAria2Section, kAria2KeyAddress);
  if (!address.empty()) e.address = address;
  e.secret = IniValue(file, kAria2Section, kAria2KeySecret);
  return e;
}

std::vector<Text> DownloadHeaderLines(const Text& shareUrl) {
  // The address comes from a results page: a control character in it would end the header line early
  // and start another of the page's choosing.
  Text referer;
  for (const char c : shareUrl)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) referer += c;
  return {"User-Agent: " + Text(kDownloadAgent), "Referer: " + referer};
}

// The params are "token:<secret>" first, and only when a secret is set, then the link array, then
// the options with the header list. Each text is converted to UTF-8 before quoting. With no secret
// and one header h, the body is
// {"jsonrpc":"2.0","id":…,"method":"aria2.addUri","params":[["link"],{"header":["h"]}]}.
std::string Aria2AddUriRequest(const Aria2Endpoint& endpoint, const Text& link,
                               const std::vector<Text>& headers, const std::string& id) {
  std::string params;
  if (!endpoint.secret.empty()) params += JsonQuoted("token:" + AnsiToUtf8(endpoint.secret)) + ",";
  params += "[" + JsonQuoted(AnsiToUtf8(link)) + "],{\"header\":[";
  for (std::size_t i = 0; i < headers.size(); ++i)
    params += (i ? "," : "") + JsonQuoted(AnsiToUtf8(headers[i]));
  params += "]}";
  return "{\"jsonrpc\":\"2.0\",\"id\":" + JsonQuoted(id) + ",\"method\":\"aria2.addUri\",\"params\":[" +
         params + "]}";
}

Text Aria2WrongTokenMessage(const Aria2Endpoint& endpoint) {
  return "aria2" + Where(endpoint) +
         "拒绝了请求：密钥不对。请在设置文件 [aria2] 一节的 RpcSecret 填写 aria2 的 --rpc-secret。";
}

Text NotAria2Message(const Aria2Endpoint& endpoint, int status) {
  return "这个地址" + Where(endpoint) + "的回答不是 aria2 的 JSON-RPC 回答（HTTP 状态 " +
         std::to_string(status) + "）。";
}

bool IsAria2Unauthorized(std::string_view why) { return why == kUnauthorized; }

// The checks run in order: no connection, then a body that is not a JSON object, then a non-empty
// string "result" (the gid, which means accepted). Last comes error.message, where "Unauthorized"
// gets the wrong-token text.
Aria2Outcome ReadAria2Answer(const Aria2Endpoint& endpoint, const HttpBatchAnswer& answer) {
  Aria2Outcome out;
  if (!answer.answered) {
    out.message =
        "没有连接上 aria2" + Where(endpoint) + "：" + answer.failure +
        "。请确认 aria2 已经以 --enable-rpc 启动，且设置文件 [aria2] 一节的 RpcAddress 是它的地址。";
    return out;
  }
  JsonValue v;
  const std::string body(answer.body.begin(), answer.body.end());
  if (!ParseJson(body, v) || v.kind != JsonValue::Kind::Object) {
    out.message = NotAria2Message(endpoint, answer.status);
    return out;
  }
  if (const JsonValue* gid = v.Member("result");
      gid && gid->kind == JsonValue::Kind::String && !gid->text.empty()) {
    out.accepted = true;
    out.gid = FromUtf8(gid->text);
    out.message = "aria2 已接受下载任务，任务编号：" + out.gid;
    return out;
  }
  const JsonValue* error = v.Member("error");
  const JsonValue* reason = error ? error->Member("message") : nullptr;
  const std::string why = reason && reason->kind == JsonValue::Kind::String ? reason->text : std::string();
  if (IsAria2Unauthorized(why)) {
    out.message = Aria2WrongTokenMessage(endpoint);
  } else {
    out.message = "aria2 没有接受下载任务：" + (why.empty() ? Text("（没有说明原因）") : FromUtf8(why));
  }
  return out;
}

// The counter is atomic, so callers on different threads get distinct ids; the first id is
// "sarvoke-1".
std::string NextAria2RequestId() {
  static std::atomic<unsigned> requestNumber{0};
  return "sarvoke-" + std::to_string(++requestNumber);
}

// The request is one POST in a batch of one. answer is preset with a failure text that stays if
// the batch never calls back.
HttpBatchAnswer CallAria2(const Aria2Endpoint& endpoint, const std::string& body, long timeoutMs) {
  HttpBatchRequest request;
  request.url = endpoint.address;
  request.agent = "Sarvoke";
  request.headers = {"Content-Type: application/json"};
  request.postBody = Bytes(body.begin(), body.end());
  // A JSON-RPC endpoint answers where it is asked; the token is never carried anywhere else.
  request.followRedirects = false;
  HttpBatchOptions options;
  options.maxConnections = 1;
  options.timeoutMs = timeoutMs;
  // The reply body is capped at 1 << 20 = 1048576 bytes.
  options.maxBodyBytes = 1 << 20;
  HttpBatchAnswer answer;
  answer.failure = "没有回答";
  RunHttpBatch({request}, options, {}, [&](std::size_t, const HttpBatchAnswer& a) { answer = a; });
  return answer;
}

Aria2Outcome SendToAria2(const Aria2Endpoint& endpoint, const Text& link, const std::vector<Text>& headers) {
  const std::string body = Aria2AddUriRequest(endpoint, link, headers, NextAria2RequestId());
  return ReadAria2Answer(endpoint, CallAria2(endpoint, body, kAria2TimeoutMs));
}

// Only an accepted outcome is recorded. If recording fails, out stays accepted and only a note is
// added to its message.
Aria2Outcome HandToAria2(const std::string& runDirectory, const Aria2Endpoint& endpoint, const Text& link,
                         const Text& shareUrl, const Text& fileName) {
  Aria2Outcome out = SendToAria2(endpoint, link, DownloadHeaderLines(shareUrl));
  if (!out.accepted) return out;
  HandedDownload handed;
  handed.gid = out.gid;
  handed.name = fileName;
  handed.shareUrl = shareUrl;
  handed.handedAt = NowSeconds();
  out.listed = RecordHandedDownload(runDirectory, handed);
  if (!out.listed)
    out.message += "\n（未能记入下载列表“" + Utf8ToAnsiText(DownloadListPath(runDirectory)) + "”。）";
  return out;
}

void MenuAria2Download(App& app) {
  const std::vector<int> rows = SelectedRecordRows(app);
  // The endpoint is loaded once for all rows. A row fails either because ResolveRowLink left the
  // link empty and filled problem, or because aria2 did not accept it; either way its message is
  // added under the row's file name.
  if (rows.size() > 1) {
    // Each row to the daemon in turn, and one message at the end rather than one per row.
    const Aria2Endpoint endpoint = LoadAria2Endpoint(app.runDirectory);
    int taken = 0;
    Text failures;
    for (const int r : rows) {
      Text problem;
      const Text link = ResolveRowLink(app, r, problem);
      if (!link.empty()) {
        const Aria2Outcome outcome =
            HandToAria2(app.runDirectory, endpoint, link, ShareUrlOfRow(app, r), FileNameOfRow(app, r));
        if (outcome.accepted) {
          ++taken;
          continue;
        }
        problem = outcome.message;
      }
      failures += "\r\n" + FileNameOfRow(app, r) + "：" + problem;
    }
    Text message =
        "aria2 接受了 " + std::to_string(taken) + " 个下载（共 " + std::to_string(rows.size()) + " 个）。";
    if (!failures.empty()) message += "\r\n没有交给 aria2 的：" + failures;
    app.window.MessageBox(message);
    return;
  }
  // With one row or none, a negative row returns at once, and an empty link returns without a
  // message from this function.
  const int row = SelectedRecordRow(app);
  if (row < 0) return;
  const Text link = ResolveRowLinkOrSay(app, row);
  if (link.empty()) return;
  const Aria2Outcome outcome = HandToAria2(app.runDirectory, LoadAria2Endpoint(app.runDirectory), link,
                                           ShareUrlOfRow(app, row), FileNameOfRow(app, row));
  app.window.MessageBox(outcome.message);
}

}  // namespace sarvoke
