/*
 * Runs the liveness check of the result list. StartRowCheck gathers, on the GUI thread, each row's
 * share page address and the list's rows generation, then hands a batch of fetches to a worker
 * that marks each answered row through MarkOfSharePageAnswer. The worker stops when its RowCheck
 * is cancelled, the app is exiting or the list's generation changes, and sets the RowCheck's ended
 * flag when it finishes, which WaitForRowCheck waits on. The fetch limits sit under their own
 * mutex and are copied when a check starts.
 */
#include "share/liveness_check.h"

#include <vector>

#include "platform/url_opener.h"
#include "share/direct_link.h"
#include "share/share_actions.h"

namespace sarvoke {
namespace {

constexpr std::string_view kResultList = "超级列表框1";
// The agent the download actions fetch a share page with (ReadUrl's), so that the site shows the check
// the page it shows them.
constexpr std::string_view kSharePageAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Guards `limits`; a running worker never reads them, since each check copies them at its start.
std::mutex limitsMutex;
HttpBatchOptions limits;

// The flag is set under the mutex and the signal given after, so a waiter testing the flag under
// the same lock cannot miss the end.
void MarkEnded(RowCheck& check) {
  {
    std::lock_guard lock(check.mutex);
    check.ended = true;
  }
  check.endedSignal.notify_all();
}

}  // namespace

RowMark MarkOfSharePageAnswer(const HttpBatchAnswer& answer) {
  if (!answer.answered) return RowMark::Unknown;
  if (answer.status == 404 || answer.status == 410) return RowMark::Dead;
  // Statuses other than 2xx, 404 and 410, such as 403 or 500, say nothing about the share itself.
  if (answer.status < 200 || answer.status > 299) return RowMark::Unknown;
  const Text page = TextFromBytes(answer.body);
  const Text link = DirectLinkInPage(page);
  // A page without a link that asks for a code is locked; a link that is found but not usable
  // counts as dead, like no link at all.
  if (link.empty() && PageAsksForCode(page)) return RowMark::Locked;
  return !link.empty() && IsUsableDirectLink(link) ? RowMark::Alive : RowMark::Dead;
}

std::string_view RowMarkName(RowMark mark) {
  switch (mark) {
    case RowMark::Alive:
      return "alive";
    case RowMark::Dead:
      return "dead";
    case RowMark::Unknown:
      return "unknown";
    case RowMark::Locked:
      return "locked";
    case RowMark::None:
      break;
  }
  return "";
}

HttpBatchOptions CurrentRowCheckLimits() {
  std::lock_guard lock(limitsMutex);
  return limits;
}

void SetRowCheckLimits(const HttpBatchOptions& next) {
  std::lock_guard lock(limitsMutex);
  limits = next;
}

void CancelRowCheck(App& app) {
  // Only raises the flag; the worker sees it at its next stop test, and the RowCheck stays in the
  // search state for WaitForRowCheck.
  if (app.search.rowCheck) app.search.rowCheck->cancelled = true;
}

void StartRowCheck(App& app) {
  // Cancelled before the checkRows test, so turning checking off also stops a check of an older
  // list.
  CancelRowCheck(app);
  if (!app.search.checkRows) return;
  WindowModel& w = app.window;
  const Text list(kResultList);
  // Read on the GUI thread, with the rows: the worker touches neither the search state nor the records.
  const unsigned generation = w.RowsGeneration(list);
  std::vector<HttpBatchRequest> requests;
  std::vector<int> rows;
  const int count = w.RowCount(list);
  for (int row = 0; row < count; ++row) {
    // Rows without a record get no fetch, so `rows` keeps each request's row index apart from its
    // request index.
    if (!HasRecordAt(app, row)) continue;
    HttpBatchRequest r;
    r.url = ShareUrlOfRow(app, row);
    r.agent = Text(kSharePageAgent);
    requests.push_back(std::move(r));
    rows.push_back(row);
  }
  if (requests.empty()) return;
  auto check = std::make_shared<RowCheck>();
  app.search.rowCheck = check;
  // Without an owning shared_ptr no worker is started and the check is ended at once.
  const std::shared_ptr<App> shared = app.weak_from_this().lock();
  const HttpBatchOptions options = CurrentRowCheckLimits();
  auto routine = [check, requests = std::move(requests), rows = std::move(rows), generation,
                  options](App& a) {
    const Text name(kResultList);
    // A refilled list stops the check as a cancel does, whoever refilled it.
    auto stop = [&] { return check->cancelled || a.exiting || a.window.RowsGeneration(name) != generation; };
    RunHttpBatch(requests, options, stop, [&](std::size_t i, const HttpBatchAnswer& answer) {
      // Tested again per answer so that no mark lands after a cancel or a refill.
      if (!stop()) a.window.MarkRow(name, rows[i], MarkOfSharePageAnswer(answer), generation);
    });
    MarkEnded(*check);
  };
  if (!shared || !StartWorker(shared, std::move(routine))) MarkEnded(*check);
}

bool WaitForRowCheck(App& app, int timeoutMs) {
  const std::shared_ptr<RowCheck> check = app.search.rowCheck;
  if (!check) return true;
  std::unique_lock lock(check->mutex);
  // The predicate form returns the flag itself: false only when the time ran out first.
  return check->endedSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                     [&] { return check->ended; });
}

}  // namespace sarvoke
