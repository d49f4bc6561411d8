/*
 * Turns the result list into export rows and writes them as CSV or JSON. RowsForExport copies each
 * row's cells, its share page address when the row shows a record, and its mark; ResultsCsv and
 * ResultsJson both work from those rows, converting each Text from the ANSI code page to UTF-8.
 * ExportResults drives the menu action: it may narrow the rows to the selection after asking, asks
 * for a file name, writes the CSV and tells the user the outcome.
 */
#include "share/result_export.h"

#include "platform/files.h"
#include "share/direct_link.h"
#include "share/json_text.h"
#include "share/liveness_check.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

constexpr std::string_view kResultList = "超级列表框1";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The JSON key of each column in column order; its size also fixes how many cells every export row
// has.
constexpr const char* kJsonNames[] = {"fileName", "fileSize", "sharer", "shareTime", "downloadCount"};

// What the check found, in the words of the CSV file (which is read by people).
Text MarkForPeople(RowMark mark) {
  switch (mark) {
    case RowMark::Alive:
      return "有效";
    case RowMark::Dead:
      return "已失效";
    case RowMark::Unknown:
      return "未知";
    case RowMark::Locked:
      return "需要提取码";
    case RowMark::None:
      break;
  }
  return Text();
}

std::string Utf8(const Text& text) { return AnsiToUtf8(text); }

}  // namespace

std::vector<ExportRow> RowsForExport(const App& app) {
  const Text list(kResultList);
  const auto rows = app.window.Rows(list);
  const auto marks = app.window.RowMarks(list);
  std::vector<ExportRow> out;
  out.reserve(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    ExportRow row;
    row.cells = rows[r];
    // Missing cells become empty Text and extra cells are dropped, so each row has exactly five.
    row.cells.resize(std::size(kJsonNames));
    if (HasRecordAt(app, static_cast<int>(r))) row.shareUrl = ShareUrlOfRow(app, static_cast<int>(r));
    // Rows beyond the end of the marks keep None, which both formats write as an empty mark.
    if (r < marks.size()) row.mark = marks[r];
    out.push_back(std::move(row));
  }
  return out;
}

std::string CsvField(std::string_view utf8) {
  std::string field(utf8);
  // The apostrophe goes in before quoting, so it ends up inside the quotes: =1,2 becomes "'=1,2".
  if (!field.empty() &&
      (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@' || field[0] == '\t'))
    field.insert(0, 1, '\'');
  // A field with no comma, quote or line break goes out bare.
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string ResultsCsv(const std::vector<ExportRow>& rows) {
  std::string out(kByteOrderMark);
  // Seven columns: the five cells, then the share page and the check's finding.
  out += Utf8("文件名,文件大小,分享者,分享时间,下载次数,分享页地址,检查结果") + "\r\n";
  for (const ExportRow& row : rows) {
    // Each cell is followed by a comma, so the share page and the mark close the line, which ends
    // in CR LF.
    for (const Text& cell : row.cells) out += CsvField(Utf8(cell)) + ",";
    out += CsvField(Utf8(row.shareUrl)) + "," + CsvField(Utf8(MarkForPeople(row.mark))) + "\r\n";
  }
  return out;
}

std::string ResultsJson(const std::vector<ExportRow>& rows, bool withCheck) {
  std::string out = "[";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Each object starts on its own line after a space; every one but the first is preceded by a
    // comma.
    out += r ? ",\n " : "\n ";
    out += "{";
    for (std::size_t c = 0; c < std::size(kJsonNames); ++c) {
      // The bounds test covers rows built elsewhere with fewer cells; their missing fields come
      // out as "".
      const Text cell = c < rows[r].cells.size() ? rows[r].cells[c] : Text();
      out += JsonQuoted(kJsonNames[c]) + ":" + JsonQuoted(Utf8(cell)) + ",";
    }
    out += "\"shareUrl\":" + JsonQuoted(Utf8(rows[r].shareUrl));
    if (withCheck) out += ",\"check\":" + JsonQuoted(RowMarkName(rows[r].mark));
    out += "}";
  }
  // An empty list gives "[]"; otherwise the closing bracket gets a line of its own.
  return out + (rows.empty() ? "]\n" : "\n]\n");
}

bool ExportResults(App& app) {
  std::vector<ExportRow> rows = RowsForExport(app);
  // Several rows selected: the user says whether those or the whole list is written.
  const std::vector<int> selected = app.window.SelectedRows(Text(kResultList));
  bool onlySelected = false;
  // The question comes only with two or more selected rows; answer 0, the first choice, means the
  // selected rows.
  if (selected.size() > 1 && !rows.empty()) {
    const std::string some = std::to_string(selected.size()), all = std::to_string(rows.size());
    const int answer = app.window.AskChoice("导出选中的 " + some + " 条结果，还是列表中全部 " + all + " 条？",
                                            "选中的 " + some + " 条", "全部 " + all + " 条");
    if (answer < 0) return false;  // the user cancelled
    onlySelected = answer == 0;
  }
  if (onlySelected) {
    std::vector<ExportRow> chosen;
    for (const int r : selected)
      if (r < static_cast<int>(rows.size())) chosen.push_back(std::move(rows[r]));
    rows = std::move(chosen);
  }
  if (rows.empty()) {
    app.window.MessageBox(Text(kNothingToExport));
    return false;
  }
  const std::string path = app.window.AskSaveFileName(Text(kExportDialogTitle), Text(kExportSuggestedName));
  if (path.empty()) return false;  // the user cancelled
  // The path stays UTF-8 for writing; the converted form is only for the messages.
  const Text where = Utf8ToAnsiText(path);
  if (!WriteWholeFile(path, ResultsCsv(rows))) {
    app.window.MessageBox("无法写入文件“" + where + "”，结果没有导出。");
    return false;
  }
  // The count is taken after any narrowing to the selection, so it is what was written.
  app.window.MessageBox("已将" + std::string(onlySelected ? "选中的 " : " ") + std::to_string(rows.size()) +
                        " 条结果导出到“" + where + "”。");
  return true;
}

// The result is dropped because every outcome has already been told in a message.
void MenuExportResults(App& app) { ExportResults(app); }

}  // namespace sarvoke
