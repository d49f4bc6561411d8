// The downloads this program handed to aria2: the list of them kept beside the settings file, how each is
// doing as aria2 tells it, and pausing, resuming and removing one.
//
// The list is the file downloads.tsv in the run directory, UTF-8, one download a line: aria2's download id,
// the file name when it was known, the share page's address and the time it was handed over (seconds since
// 1970), separated by tabs. It is replaced whole on each change, so that a crash leaves the old list or the
// new one; a line that cannot be read is left out and the others stay.
//
//   RecordHandedDownload(app.runDirectory, {gid, name, shareUrl, NowSeconds()});
//   DownloadTable t = ReadDownloadTable(app.runDirectory, LoadAria2Endpoint(app.runDirectory));
//   t.ok ? t.rows : t.message            // "aria2 未运行：请先启动 aria2c --enable-rpc（地址 …）"
//   PauseDownload(endpoint, t.rows[0]).message
//
// Every call that asks aria2 blocks its thread until the daemon answers or gives up (kDownloadRpcTimeoutMs
// a request); on the window's thread the window keeps painting meanwhile and Esc ends the wait. Any
// thread may call them; changes of the list are made one at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_batch.h"
#include "share/aria2_download.h"
#include "text/text.h"

namespace sarvoke {

inline constexpr std::string_view kDownloadListFileName = "downloads.tsv";
// The list keeps the latest downloads only: older ones are dropped as new ones come.
inline constexpr std::size_t kDownloadListLimit = 500;
// How long aria2 may take to answer one call here: it runs on this machine and answers at once, or not
// at all.
inline constexpr long kDownloadRpcTimeoutMs = 3000;
// The first words of the message when no daemon answers.
inline constexpr std::string_view kAria2NotRunning = "aria2 未运行";

// One download handed to aria2.
struct HandedDownload {
  Text gid;                   // aria2's download id, 16 hexadecimal digits
  Text name;                  // the file's name when it was known; "" otherwise
  Text shareUrl;              // the share page the file came from
  std::int64_t handedAt = 0;  // seconds since 1970 (UTC)
};

// Seconds since 1970 (UTC) now.
std::int64_t NowSeconds();

// The list's path (UTF-8) in `runDirectory`.
std::string DownloadListPath(const std::string& runDirectory);

// The downloads of a list's text (UTF-8), oldest first; a line that is not a download (too few or too many
// fields, no download id, no time) is left out.
std::vector<HandedDownload> ParseDownloadList(std::string_view utf8);
// The list's text (UTF-8) of `list`: a heading line, then a download a line. Tabs and line breaks in a
// field become spaces.
std::string DownloadListText(const std::vector<HandedDownload>& list);

// The downloads of the list in `runDirectory`, oldest first; none when there is no list or it cannot be
// read.
std::vector<HandedDownload> ReadDownloadList(const std::string& runDirectory);
// Adds `download` at the end of the list (in place of an entry with its download id), keeping the latest
// kDownloadListLimit. False when the list could not be read or written; it then stays as it was.
bool RecordHandedDownload(const std::string& runDirectory, const HandedDownload& download);
// Drops the download `gid` from the list. True when it is not in the list afterwards.
bool ForgetHandedDownload(const std::string& runDirectory, const Text& gid);

// What aria2 says a download is doing. Gone: aria2 does not know the download id (it was restarted, or
// the download's result was removed).
enum class DownloadState { Active, Waiting, Paused, Complete, Error, Removed, Gone };

// The state in the user's words: 下载中, 等待中, 已暂停, 已完成, 出错, 已移除 (Removed and Gone alike).
Text DownloadStateWords(DownloadState state);
// aria2's word for the state ("active", "waiting", "paused", "complete", "error", "removed"), and "gone".
std::string_view DownloadStatusName(DownloadState state);
// Whether the download has ended for good: complete, failed or removed.
bool DownloadEnded(DownloadState state);

// One line of the downloads table.
struct DownloadRow {
  Text gid;
  Text name;  // the listed name, else the file's name in aria2's folder, else the address's last part
  Text shareUrl;
  std::int64_t handedAt = 0;
  DownloadState state = DownloadState::Gone;
  std::int64_t totalBytes = 0;  // 0 while aria2 does not know the size
  std::int64_t completedBytes = 0;
  double progress = 0;              // completedBytes / totalBytes; 1 for a complete download
  std::int64_t bytesPerSecond = 0;  // the download speed now
  std::int64_t secondsLeft = -1;    // at this speed; -1 when unknown (no speed, no size)
  Text errorMessage;                // aria2's, for an Error
  Text folder;                      // where aria2 saves it
};

// The row's state for the user: DownloadStateWords, and for an error aria2's message after it
// ("出错：…").
Text DownloadStateText(const DownloadRow& row);

// A byte count as the result list shows sizes: "512B", "4.8K", "12.5M", "707M", "2.1G" (units of 1024).
Text SizeText(std::int64_t bytes);
// A count of seconds as "M:SS" or "H:MM:SS"; "-" for a negative one (unknown).
Text DurationText(std::int64_t seconds);
// The columns of a row as a table shows them: name, size, done, percent, speed, time left, state. An
// unknown size, percent or time left is "-".
std::vector<Text> DownloadRowColumns(const DownloadRow& row);

// The downloads of the list with what aria2 says of each, in the list's order; or why aria2 could not be
// asked.
struct DownloadTable {
  bool ok = false;  // aria2 answered (or there was nothing to ask); `rows` holds the downloads
  std::vector<DownloadRow> rows;
  Text message;  // when not ok: why, for the user
};

// The JSON-RPC request (UTF-8) numbered `id` that asks aria2 for the state of every download of
// `downloads` in one system.multicall of aria2.tellStatus calls.
std::string Aria2StatusRequest(const Aria2Endpoint& endpoint, const std::vector<HandedDownload>& downloads,
                               const std::string& id);
// The table that `answer` (to Aria2StatusRequest of `downloads`) gives. A download whose call failed is
// Gone; a daemon that refused the token, an answer that is no aria2's and no answer at all give no rows
// and a message.
DownloadTable ReadDownloadTableAnswer(const Aria2Endpoint& endpoint,
                                      const std::vector<HandedDownload>& downloads,
                                      const HttpBatchAnswer& answer);
// Asks the daemon about `downloads` in one request (none when there are none). Blocks for at most
// kDownloadRpcTimeoutMs.
DownloadTable AskDownloadTable(const Aria2Endpoint& endpoint, const std::vector<HandedDownload>& downloads);
// AskDownloadTable for the list in `runDirectory`.
DownloadTable ReadDownloadTable(const std::string& runDirectory, const Aria2Endpoint& endpoint);

// What came of an action on a download. `message` is for the user, in either case.
struct DownloadActionOutcome {
  bool done = false;
  Text message;
};

// Pauses the download of `row` (aria2.pause); aria2 keeps what it has. Blocks for at most
// kDownloadRpcTimeoutMs.
DownloadActionOutcome PauseDownload(const Aria2Endpoint& endpoint, const DownloadRow& row);
// Lets a paused download go on (aria2.unpause). Blocks for at most kDownloadRpcTimeoutMs.
DownloadActionOutcome ResumeDownload(const Aria2Endpoint& endpoint, const DownloadRow& row);
// Stops the download of `row` if it still runs (aria2.remove), has aria2 forget it
// (aria2.removeDownloadResult) and drops it from the list in `runDirectory`; what aria2 saved stays on
// disk. A download aria2 no longer knows is only dropped from the list. Blocks for one call or two, and
// when a running download takes a moment to stop, for up to about two seconds more.
DownloadActionOutcome RemoveDownload(const std::string& runDirectory, const Aria2Endpoint& endpoint,
                                     const DownloadRow& row);

}  // namespace sarvoke
