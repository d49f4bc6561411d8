#include "share/share_actions.h"

#include "app/main_window.h"
#include "platform/url_opener.h"
#include "share/aria2_download.h"
#include "share/direct_link.h"
#include "share/link_codecs.h"
#include "share/result_export.h"
#include "share/user_shares.h"

namespace sarvoke {
namespace {

constexpr std::string_view kResultList = "超级列表框1";

void DownloadSelected(App& app, int kind) {
  const int row = SelectedRecordRow(app);
  if (row >= 0) DownloadRow(app, row, kind);
}

}  // namespace

int SelectedRecordRow(App& app) {
  const int row = app.window.GetSelected(Text(kResultList));
  if (HasRecordAt(app, row)) return row;
  app.window.MessageBox(Text(kSelectFileFirst));
  return -1;
}

void HandOverLink(App& app, const Text& link) {
  if (!IsHandedOverAddress(link)) {
    app.window.MessageBox(Text(kNoDirectLink));
    return;
  }
  if (OpenUrl(link)) return;
  // Nothing took the link (no browser, no download manager for the scheme): keep it within reach.
  app.window.SetClipboardText(link);
  app.window.MessageBox(Text(kNoHandlerForLink) + "\r\n" + link);
}

bool IsUsableDirectLink(std::string_view link) {
  // A line break or an escape would reach a download manager's command line or the terminal of
  // `sarvoke dlink` as part of the address.
  for (const char c : link) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return IsHandedOverAddress(link);
}

Text DownloadForm(const Text& link, int kind, Text& message) {
  message.clear();
  if (link.empty()) {
    message = kNoDirectLink;
    return Text();
  }
  const Text out = kind == Plain ? link : ConvertLink(link, kind);
  if (out == kConversionFailed) {
    message = kConversionFailed;
    return Text();
  }
  // The link itself is checked, not only what it becomes: wrapped for a download manager, a
  // "javascript:" or "file:" address would pass as a "thunder://" link.
  if (!IsUsableDirectLink(link) || !IsUsableDirectLink(out)) {
    message = kNoDirectLink;
    return Text();
  }
  return out;
}

void DownloadRow(App& app, int row, int kind) {
  // Fetched afresh every time: a direct link expires after a few hours.
  Text message;
  ShareState state = ShareState::Unread;
  const Text out = DownloadForm(ResolveDirectLink(ShareUrlOfRow(app, row), &state), kind, message);
  if (out.empty()) {
    // A share known to be gone, or locked, is no reason to try again later.
    app.window.MessageBox(message == kNoDirectLink ? NoLinkMessage(state) : message);
    return;
  }
  HandOverLink(app, out);
}

void MenuDownloadSelected(App& app) { DownloadSelected(app, Plain); }
void DownloadSelectedClicked(App& app) { DownloadSelected(app, Plain); }
void MenuThunderDownload(App& app) { DownloadSelected(app, Thunder); }
void ThunderDownloadClicked(App& app) { DownloadSelected(app, Thunder); }
void MenuFlashgetDownload(App& app) { DownloadSelected(app, Flashget); }
void FlashgetDownloadClicked(App& app) { DownloadSelected(app, Flashget); }
void MenuXuanfengDownload(App& app) { DownloadSelected(app, Qqdl); }
void XuanfengDownloadClicked(App& app) { DownloadSelected(app, Qqdl); }

void MenuBrowseSharePage(App& app) {
  const int row = SelectedRecordRow(app);
  if (row < 0) return;
  const Text address = ShareUrlOfRow(app, row);
  if (!IsHandedOverAddress(address)) {
    app.window.MessageBox(Text(kBadSharePageAddress) + address);
    return;
  }
  HandOverLink(app, address);
}

std::vector<int> SelectedRecordRows(App& app) {
  std::vector<int> rows;
  for (const int r : app.window.SelectedRows(Text(kResultList)))
    if (HasRecordAt(app, r)) rows.push_back(r);
  if (rows.size() > 1) return rows;
  const int one = SelectedRecordRow(app);
  return one >= 0 ? std::vector<int>{one} : std::vector<int>{};
}

Text ResolveRowLink(App& app, int row, Text& problem) {
  // Fetched afresh every time: a direct link expires after a few hours.
  ShareState state = ShareState::Unread;
  const Text link = ResolveDirectLink(ShareUrlOfRow(app, row), &state);
  if (IsUsableDirectLink(link)) return link;
  problem = link.empty() ? NoLinkMessage(state) : Text(kNoDirectLink);
  return Text();
}

Text ResolveRowLinkOrSay(App& app, int row) {
  Text problem;
  const Text link = ResolveRowLink(app, row, problem);
  if (link.empty()) app.window.MessageBox(problem);
  return link;
}

void MenuCopyDirectLink(App& app) {
  const std::vector<int> rows = SelectedRecordRows(app);
  if (rows.size() == 1) {
    const Text link = ResolveRowLinkOrSay(app, rows[0]);
    if (!link.empty()) app.window.SetClipboardText(link);
    return;
  }
  // A line per row that gave a link; the rows that gave none are said once, at the end.
  Text lines, failures;
  int copied = 0;
  for (const int r : rows) {
    Text problem;
    const Text link = ResolveRowLink(app, r, problem);
    if (link.empty()) {
      failures += "\r\n" + FileNameOfRow(app, r) + "：" + problem;
      continue;
    }
    lines += (lines.empty() ? "" : "\r\n") + link;
    ++copied;
  }
  if (!lines.empty()) app.window.SetClipboardText(lines);
  if (!failures.empty())
    app.window.MessageBox("已复制 " + std::to_string(copied) + " 个下载地址（共 " +
                          std::to_string(rows.size()) + " 个）。没有取得下载地址的：" + failures);
}

void MenuCopySharePage(App& app) {
  Text lines;
  for (const int r : SelectedRecordRows(app)) lines += (lines.empty() ? "" : "\r\n") + ShareUrlOfRow(app, r);
  if (!lines.empty()) app.window.SetClipboardText(lines);
}

void BindShareEvents(App& app) {
  App* a = &app;
  WindowModel& w = app.window;
  w.Bind(Text(kResultList), Event::DoubleClicked, [a](int) { ResultListDoubleClicked(*a); });
  w.Bind("按钮4", Event::Clicked, [a](int) { DownloadSelectedClicked(*a); });
  w.Bind("按钮5", Event::Clicked, [a](int) { ThunderDownloadClicked(*a); });
  w.Bind("按钮6", Event::Clicked, [a](int) { FlashgetDownloadClicked(*a); });
  w.Bind("按钮7", Event::Clicked, [a](int) { XuanfengDownloadClicked(*a); });
  w.Bind(Text(kMenuDownloadSelected), Event::MenuSelected, [a](int) { MenuDownloadSelected(*a); });
  w.Bind(Text(kMenuThunder), Event::MenuSelected, [a](int) { MenuThunderDownload(*a); });
  w.Bind(Text(kMenuFlashget), Event::MenuSelected, [a](int) { MenuFlashgetDownload(*a); });
  w.Bind(Text(kMenuXuanfeng), Event::MenuSelected, [a](int) { MenuXuanfengDownload(*a); });
  w.Bind(Text(kMenuBrowseSharePage), Event::MenuSelected, [a](int) { MenuBrowseSharePage(*a); });
  w.Bind(Text(kMenuOtherShares), Event::MenuSelected, [a](int) { MenuOtherSharesOfUser(*a); });
  w.Bind(Text(kMenuAria2), Event::MenuSelected, [a](int) { MenuAria2Download(*a); });
  w.Bind(Text(kMenuCopyDirectLink), Event::MenuSelected, [a](int) { MenuCopyDirectLink(*a); });
  w.Bind(Text(kMenuCopySharePage), Event::MenuSelected, [a](int) { MenuCopySharePage(*a); });
  w.Bind(Text(kMenuExportResults), Event::MenuSelected, [a](int) { MenuExportResults(*a); });
}

}  // namespace sarvoke
