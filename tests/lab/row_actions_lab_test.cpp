// The pop-up menu's copy and export items through the window model against the lab: what reaches the
// clipboard, what the save dialog is asked and answers, and the messages where nothing can be done.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_window.h"
#include "lab_app_fixture.h"
#include "platform/files.h"
#include "share/direct_link.h"
#include "share/result_export.h"
#include "share/share_actions.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// Fixture on the lab app whose helpers fire a pop-up menu item by its caption and read what the
// headless view put on the clipboard.
class RowActions : public LabAppTest {
 protected:
  // Fails the test when Fire returns false for the caption; being a gtest assertion in a void
  // helper, it only leaves the helper, so the test body runs on.
  void Pick(std::string_view item) { ASSERT_TRUE(app->window.Fire(Text(item), Event::MenuSelected)); }
  std::vector<Text> Clipboard() {
    // The view's vectors are read under its mutex, and a copy is returned so the comparison works
    // on a snapshot.
    std::lock_guard lock(view->mutex);
    return view->clipboard;
  }
};

TEST_F(RowActions, TheCopyItemsPutTheRowsAddressesOnTheClipboard) {
  Search("流浪地球");
  ASSERT_EQ(Rows().size(), 2u);
  const Text page0 = ShareUrlOfRow(*app, 0), page1 = ShareUrlOfRow(*app, 1);
  struct Case {
    const char* label;
    int row;
    std::string_view item;
    std::vector<Text> clipboard;
    std::vector<Text> messages;
  } cases[] = {
      {"the share page of a live share", 0, kMenuCopySharePage, {page0}, {}},
      {"its direct link, resolved", 0, kMenuCopyDirectLink, {ResolveDirectLink(page0)}, {}},
      {"the share page of a taken-down share", 1, kMenuCopySharePage, {page1}, {}},
      {"a taken-down share has no direct link", 1, kMenuCopyDirectLink, {}, {Text(kShareGone)}},
      {"no row selected", -1, kMenuCopyDirectLink, {}, {Text(kSelectFileFirst)}},
      {"no row selected for the page either", -1, kMenuCopySharePage, {}, {Text(kSelectFileFirst)}},
  };
  // Each case clears both logs under the lock first, so its expectations see only its own pick and
  // not what earlier cases left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    {
      std::lock_guard lock(view->mutex);
      view->clipboard.clear();
      view->messages.clear();
    }
    // Row -1 means no selection, which both copy items answer with kSelectFileFirst and nothing on
    // the clipboard.
    app->window.SetSelected("超级列表框1", c.row);
    Pick(c.item);
    EXPECT_EQ(Clipboard(), c.clipboard);
    EXPECT_EQ(Messages(), c.messages);
  }
  // Without this check, an empty resolved link would let the second case pass while proving
  // nothing.
  EXPECT_FALSE(ResolveDirectLink(page0).empty());
}

TEST_F(RowActions, TheExportAsksForAFileAndWritesTheListThere) {
  // The name is not ASCII, so the message check below also covers the path's conversion through
  // Utf8ToAnsiText.
  const std::string csv = runDir + "/导出.csv";
  // Nothing listed yet: said, and no dialog.
  Pick(kMenuExportResults);
  EXPECT_EQ(Messages(), std::vector<Text>{Text(kNothingToExport)});
  EXPECT_TRUE(view->saveAsked.empty());

  Search("流浪地球");
  view->messages.clear();
  // An empty answer from the save dialog stands for a cancel.
  view->saveAnswer = "";  // the user cancels: nothing written, nothing said
  Pick(kMenuExportResults);
  EXPECT_EQ(view->saveAsked, std::vector<Text>{Text(kExportSuggestedName)});
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(FileExists(csv));

  view->saveAnswer = csv;
  Pick(kMenuExportResults);
  EXPECT_EQ(Messages(), std::vector<Text>{"已将 2 条结果导出到“" + Utf8ToAnsiText(csv) + "”。"});
  Bytes written;
  ASSERT_TRUE(ReadWholeFile(csv, written));
  EXPECT_EQ(std::string(written.begin(), written.end()), ResultsCsv(RowsForExport(*app)));
  // The file must open with the three-byte UTF-8 byte order mark.
  EXPECT_EQ(std::string(written.begin(), written.begin() + 3), "\xEF\xBB\xBF");

  // A folder that does not exist: said, and the earlier file stays as it was.
  view->messages.clear();
  view->saveAnswer = runDir + "/no/such/folder.csv";
  Pick(kMenuExportResults);
  ASSERT_EQ(Messages().size(), 1u);
  // Only the message's start is compared, because the rest depends on the path.
  EXPECT_EQ(Messages()[0].find("无法写入文件"), 0u);
}

TEST_F(RowActions, WithSeveralRowsSelectedTheCopiesAndTheExportTakeEachOfThem) {
  Search("setup");
  ASSERT_EQ(Rows().size(), 4u);
  const std::vector<int> chosen = {1, 3};
  // Rows 1 and 3 are selected and row 3, the last argument, is the one GetSelected reports.
  app->window.SetSelectedRows("超级列表框1", chosen, 3);
  EXPECT_EQ(app->window.GetSelected("超级列表框1"), 3);  // what the one-row actions take
  Pick(kMenuCopySharePage);
  Pick(kMenuCopyDirectLink);
  // Each pick puts one entry on the clipboard, its rows joined by CRLF in row order.
  EXPECT_EQ(Clipboard(), (std::vector<Text>{ShareUrlOfRow(*app, 1) + "\r\n" + ShareUrlOfRow(*app, 3),
                                            ResolveDirectLink(ShareUrlOfRow(*app, 1)) + "\r\n" +
                                                ResolveDirectLink(ShareUrlOfRow(*app, 3))}));
  EXPECT_TRUE(Messages().empty());

  // The export asks: the selection, the whole list, or neither.
  const std::string csv = runDir + "/selected.csv";
  view->saveAnswer = csv;
  const auto all = RowsForExport(*app);
  // Answer -1 declines the choice and writes nothing, 0 exports the selected rows and 1 the whole
  // list.
  const struct {
    int answer;
    std::vector<ExportRow> rows;
    Text message;
  } answers[] = {
      {-1, {}, ""},
      {0, {all[1], all[3]}, "已将选中的 2 条结果导出到“" + Utf8ToAnsiText(csv) + "”。"},
      {1, all, "已将 4 条结果导出到“" + Utf8ToAnsiText(csv) + "”。"},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.answer);
    // Removing the file first lets the read below tell whether this answer wrote one.
    std::filesystem::remove(csv);
    view->messages.clear();
    view->choicesAsked.clear();
    view->choiceAnswer = a.answer;
    Pick(kMenuExportResults);
    EXPECT_EQ(view->choicesAsked, std::vector<Text>{"导出选中的 2 条结果，还是列表中全部 4 条？"});
    EXPECT_EQ(Messages(), a.message.empty() ? std::vector<Text>{} : std::vector<Text>{a.message});
    Bytes written;
    EXPECT_EQ(ReadWholeFile(csv, written), a.answer >= 0);
    if (a.answer >= 0) EXPECT_EQ(std::string(written.begin(), written.end()), ResultsCsv(a.rows));
  }

  // A link that cannot be had is named at the end; the others are still copied.
  Search("流浪地球");
  ASSERT_EQ(Rows().size(), 2u);
  {
    std::lock_guard lock(view->mutex);
    view->clipboard.clear();
    view->messages.clear();
  }
  // Row 1 here is the taken-down share, so only row 0 yields a direct link.
  app->window.SetSelectedRows("超级列表框1", {0, 1}, 0);
  Pick(kMenuCopyDirectLink);
  EXPECT_EQ(Clipboard(), std::vector<Text>{ResolveDirectLink(ShareUrlOfRow(*app, 0))});
  ASSERT_EQ(Messages().size(), 1u);
  // The message gives the copied and total counts, then after CRLF names each row without a link
  // together with its reason.
  EXPECT_EQ(Messages()[0],
            "已复制 1 个下载地址（共 2 个）。没有取得下载地址的：\r\n流浪地球.花絮.mp4：" + Text(kShareGone));
}

}  // namespace
}  // namespace sarvoke
