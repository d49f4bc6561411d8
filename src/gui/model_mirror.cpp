// Mirroring the model onto the widgets: the changes a view heard of are shown on the GUI thread, each read
// from the model when it is shown.
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/notebook.h>
#include <wx/wx.h>

#include <algorithm>

#include "gui/html_fallback.h"
#include "gui/label_widget.h"
#include "gui/links_widget.h"
#include "gui/main_frame.h"
#include "gui/main_frame_class.h"
#include "gui/row_marks.h"
#include "gui/web_view_module.h"
#include "gui/wx_text.h"
#include "text/code_page.h"

namespace sarvoke {
namespace {

// Unpacks a 0xRRGGBB value, with red in bits 16–23, green in 8–15 and blue in 0–7; for example
// 0x336699 gives (51, 102, 153). Bits above 23 are ignored.
wxColour ColourOf(unsigned rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

// Applies every change queued since the last flush. Each change is read back from the model now,
// so several changes to one property show only the latest state.
void MainFrame::FlushChanges() {
  std::set<std::pair<Text, Property>> work;
  {
    std::lock_guard lock(bridge_->mutex);
    // Swapping under the lock lets workers keep queuing while this runs. Clearing flushPosted
    // means the next queued change posts a new flush. The set holds each (name, property) pair
    // once, however often it changed.
    work.swap(bridge_->pending);
    bridge_->flushPosted = false;
  }
  // After shutdown the swapped-out changes are dropped, so no widget is touched.
  if (shutDown_) return;
  // Set while widgets are written, so their events are not taken as user input.
  applying_ = true;
  // Items and rows first, so that a selection finds what it selects.
  for (const auto& [name, what] : work) {
    if (what == Property::Items || what == Property::Rows || what == Property::Cell) Apply(name, what);
  }
  for (const auto& [name, what] : work) {
    if (what != Property::Items && what != Property::Rows && what != Property::Cell) Apply(name, what);
  }
  applying_ = false;
}

// Look concerns the whole window, so it is handled before the name lookup. A name without a
// widget, such as a control of a page not built yet, is ignored.
void MainFrame::Apply(const Text& name, Property what) {
  if (what == Property::Look) {
    ApplyLook();
    return;
  }
  auto it = widgets_.find(name);
  if (it == widgets_.end()) return;
  Widget& w = it->second;
  const Control c = Model().Snapshot(name, w.kind != ControlKind::ListView);
  switch (what) {
    case Property::Text:
      if (!w.window) break;
      if (w.kind == ControlKind::EditBox) {
        auto* edit = dynamic_cast<wxTextEntry*>(w.window);
        const wxString value = ToWx(c.text);
        // Rewriting the same text would move the caret under the user's fingers.
        if (edit->GetValue() != value) edit->ChangeValue(value);
      } else if (w.kind == ControlKind::MultiLineEditBox) {
        // A multi-line box is rewritten without a comparison, with its carriage returns taken out.
        static_cast<wxTextCtrl*>(w.window)->ChangeValue(WithoutCarriageReturns(c.text));
      } else if (w.kind == ControlKind::Button) {
        static_cast<wxButton*>(w.window)->SetLabelText(ToWx(c.text));
      } else if (w.kind == ControlKind::Label || w.kind == ControlKind::CheckBox) {
        w.window->SetLabel(ToWx(c.text));
      } else if (w.kind == ControlKind::HtmlBox) {
        ShowLinks(w, c);
      }
      break;
    case Property::Disabled:
      if (w.window) w.window->Enable(!c.disabled);
      break;
    case Property::Visible:
      if (w.window) w.window->Show(c.visible);
      break;
    case Property::Geometry:
      Place(w, c);
      break;
    case Property::Selection:
      SyncSelection(w, c);
      break;
    case Property::Items:
      SyncItems(w, c);
      break;
    case Property::Rows:
    // Both row changes go through SyncRows, which reads only the rows changed since the widget's
    // revision.
    case Property::Cell:
      SyncRows(w, c);
      break;
    case Property::RowMarks:
      ShowRowMarks(w, c);
      break;
    case Property::SortIndicator:
      if (w.kind == ControlKind::ListView) {
        auto* list = static_cast<wxListCtrl*>(w.window);
        if (c.sortColumn >= 0) {
          // The toolkit's flag means ascending, so a descending sort passes false.
          list->ShowSortIndicator(c.sortColumn, !c.sortDescending);
        } else {
          list->RemoveSortIndicator();
        }
      }
      break;
    case Property::TimerPeriod:
      StartTimer(w, c.timerPeriod);
      break;
    case Property::Picture:
      ShowPicture(w, c);
      break;
    case Property::BrowserAddress:
      ShowBrowserAddress(w, c);
      break;
    case Property::Look:
      break;
  }
}

void MainFrame::StartTimer(Widget& w, int periodMs) {
  if (!w.timer) return;
  if (periodMs <= 0) {
    w.timer->Stop();
    return;
  }
  // A timer faster than a frame (the ticker's 20 ms) wakes once a frame and runs its ticks in a row, so
  // the window repaints once for them; the model still sees every tick.
  w.ticksPerWake = std::max(1, (kFrameMs + periodMs - 1) / periodMs);
  // For example, the ticker's 20 ms gives (50 + 19) / 20 = 3 ticks per wake, on a 60 ms timer. A
  // 100 ms period gives 1 tick every 100 ms.
  w.timer->Start(periodMs * w.ticksPerWake);
}

void MainFrame::ShowOfferedWords(Widget& w, const Control& c) {
  auto* combo = dynamic_cast<wxComboBox*>(w.window);
  if (!combo) return;
  wxArrayString items, words;
  for (const Text& item : c.items) items.push_back(ToWx(item));
  // An unchanged list returns here, so the user's text and caret are not disturbed.
  if (combo->GetStrings() == items) return;
  // Setting the list empties the box on some systems: what the user typed stays.
  const wxString typed = combo->GetValue();
  const long caret = combo->GetInsertionPoint();
  combo->Set(items);
  combo->ChangeValue(typed);
  combo->SetInsertionPoint(caret);
  // Completion from the words, not from the item that clears them (the last one).
  for (std::size_t i = 0; i + 1 < c.items.size(); ++i) words.push_back(ToWx(c.items[i]));
  combo->AutoComplete(words);
}

// Drop-downs are rebuilt only when an item differs, so an unchanged list keeps its entries. The
// selection is synced afterwards in every case, because it may point at items just added.
void MainFrame::SyncItems(Widget& w, const Control& c) {
  if (w.kind == ControlKind::EditBox) {
    ShowOfferedWords(w, c);
    return;
  }
  auto* choice = dynamic_cast<wxChoice*>(w.window);
  if (!choice) return;
  bool same = choice->GetCount() == c.items.size();
  for (std::size_t i = 0; same && i < c.items.size(); ++i) same = choice->GetString(i) == ToWx(c.items[i]);
  if (!same) {
    choice->Clear();
    for (const Text& item : c.items) choice->Append(ToWx(item));
  }
  SyncSelection(w, c);
}

void MainFrame::SyncSelection(Widget& w, const Control& c) {
  if (w.kind == ControlKind::EditBox) return;  // a word picked from its list is the model's text
  if (auto* choice = dynamic_cast<wxChoice*>(w.window)) {
    // A selection outside the items becomes wxNOT_FOUND, which clears the choice.
    const int next =
        c.selected >= 0 && c.selected < static_cast<int>(choice->GetCount()) ? c.selected : wxNOT_FOUND;
    if (choice->GetSelection() != next) choice->SetSelection(next);
  } else if (auto* box = dynamic_cast<wxCheckBox*>(w.window)) {
    // A box is ticked only for 1; any other value, such as 2, leaves it unticked.
    if (box->GetValue() != (c.selected == 1)) box->SetValue(c.selected == 1);
  } else if (auto* list = dynamic_cast<wxListCtrl*>(w.window)) {
    const std::vector<int> current = SelectedListRows(list);
    // An unchanged selection leaves the list alone, so its focus and scroll position stay put.
    if (current == c.selectedRows) return;
    for (const int row : current) list->SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Rows past the list's end are skipped. The focused row is set apart below, with both flags,
    // and scrolled into view; it ends up selected even if selectedRows does not name it.
    for (const int row : c.selectedRows)
      if (row != c.selected && row < list->GetItemCount())
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (c.selected >= 0 && c.selected < list->GetItemCount()) {
      list->SetItemState(c.selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      list->EnsureVisible(c.selected);
    }
  } else if (w.window == tabs_ && tabs_) {
    if (c.selected >= 0 && c.selected < static_cast<int>(tabs_->GetPageCount()) &&
        tabs_->GetSelection() != c.selected) {
      // The later pages' widgets are made before the switch, so the page shows its controls.
      // ChangeSelection sends no page-change event back to the model.
      CreateLaterWidgets();
      tabs_->ChangeSelection(c.selected);
      ShowLegend();
    }
  }
}

// rowsShown takes the revision returned here, so the next call asks only for later changes. Freeze
// and Thaw let the list repaint once for the whole batch.
void MainFrame::SyncRows(Widget& w, const Control& c) {
  auto* list = dynamic_cast<wxListCtrl*>(w.window);
  if (!list) return;
  // Only the rows changed since the last look are read and written: a list that a worker fills row by
  // row would otherwise cost every earlier row again at each change.
  const WindowModel::RowChanges changes = Model().RowsChangedSince(c.name, w.rowsShown);
  w.rowsShown = changes.revision;
  const int columns = list->GetColumnCount();
  list->Freeze();
  // Trims the list first, then writes the changed rows. For example, a change to row 5 of a list
  // with 2 items inserts empty items 2 to 5, then fills row 5.
  if (changes.cleared || changes.rowCount == 0) list->DeleteAllItems();
  while (list->GetItemCount() > changes.rowCount) list->DeleteItem(list->GetItemCount() - 1);
  for (const auto& [r, row] : changes.rows) {
    while (list->GetItemCount() <= r) list->InsertItem(list->GetItemCount(), wxString());
    // Cells beyond the list's columns or the row's length are ignored. A cell is written only when
    // its text differs.
    for (int col = 0; col < columns && col < static_cast<int>(row.size()); ++col) {
      const wxString value = ToWx(row[col]);
      if (list->GetItemText(r, col) != value) list->SetItem(r, col, value);
    }
  }
  list->Thaw();
  // New or rewritten rows need their colours and selection again.
  ShowRowMarks(w, c);
  SyncSelection(w, c);
}

void MainFrame::ShowRowMarks(Widget& w, const Control& c) {
  auto* list = dynamic_cast<wxListCtrl*>(w.window);
  if (!list) return;
  const wxColour normal = list->GetForegroundColour();
  // Only rows that have both an item and a mark are coloured; rows past either end keep their
  // colour.
  const int rows = std::min<int>(list->GetItemCount(), static_cast<int>(c.rowMarks.size()));
  for (int r = 0; r < rows; ++r) {
    const wxColour want = RowMarkColour(c.rowMarks[r], normal);
    const wxColour now = list->GetItemTextColour(r);
    // An item with no colour of its own counts as the normal colour, so setting the normal colour
    // again is skipped.
    if (now.IsOk() ? now == want : want == normal) continue;
    list->SetItemTextColour(r, want);
  }
}

// An empty or unreadable picture clears the bitmap. Otherwise the image is scaled to the control's
// size, with each side at least 1; for example, 0 by 40 becomes 1 by 40.
void MainFrame::ShowPicture(Widget& w, const Control& c) {
  auto* bitmap = dynamic_cast<wxStaticBitmap*>(w.window);
  if (!bitmap) return;
  wxImage image;
  if (!c.picture.empty()) {
    wxLogNull quiet;  // a picture that cannot be read shows nothing, without a dialog
    wxMemoryInputStream in(c.picture.data(), c.picture.size());
    if (!image.LoadFile(in, wxBITMAP_TYPE_ANY)) image = wxImage();
  }
  if (!image.IsOk()) {
    bitmap->SetBitmap(wxBitmapBundle());
    return;
  }
  if (image.GetWidth() != c.width || image.GetHeight() != c.height) {
    image.Rescale(std::max(1, c.width), std::max(1, c.height), wxIMAGE_QUALITY_HIGH);
  }
  bitmap->SetBitmap(wxBitmap(image));
}

// Does nothing before the window is shown or for an empty address. The address is converted from
// the ANSI code page to UTF-8.
void MainFrame::ShowBrowserAddress(Widget& w, const Control& c) {
  if (!shown_ || c.browserAddress.empty()) return;
  const Text utf8 = AnsiToUtf8(c.browserAddress);
  const wxString address = wxString::FromUTF8(utf8.data(), utf8.size());
  if (w.web) {
    // Anything else is taken as a file path and turned into a file URL. The fallback gets the
    // UTF-8 path as it stands.
    const bool isUrl = address.Contains("://") || address.StartsWith("about:");
    LoadWebViewModule().load(w.web, isUrl ? address : wxFileSystem::FileNameToURL(wxFileName(address)));
  } else if (w.fallback) {
    w.fallback->ShowFile(utf8);
  }
}

void MainFrame::ShowLinks(Widget& w, const Control& c) {
  auto* links = dynamic_cast<LinksWidget*>(w.window);
  if (!links) return;
  std::vector<wxString> captions;
  // Only the captions reach the widget.
  for (const HtmlLink& link : c.links) captions.push_back(ToWx(link.caption));
  links->SetLinks(captions);
  links->Refresh();  // the background follows the look
}

// Look number 0 leaves every colour as the system set it.
void MainFrame::ApplyLook() {
  const WindowLook look = Model().Look();
  if (look.number == 0) return;  // no look chosen: the system's own
  const wxColour window = ColourOf(look.windowColour), panel = ColourOf(look.panelColour),
                 text = ColourOf(look.textColour), accent = ColourOf(look.accentColour);
  SetBackgroundColour(window);
  root_->SetBackgroundColour(window);
  for (auto& [caption, page] : pages_) page->SetBackgroundColour(panel);
  // Labels on a page get the panel colour, and all other labels get the window colour.
  for (auto& [name, w] : widgets_) {
    if (w.kind != ControlKind::Label || !w.window) continue;
    w.window->SetForegroundColour(text);
    w.window->SetBackgroundColour(w.onPage ? panel : window);
  }
  // The ticker: a strip in the panel colour with the headline in the accent colour.
  if (auto it = widgets_.find("广告条"); it != widgets_.end() && it->second.window) {
    it->second.window->SetBackgroundColour(panel);
  }
  if (auto it = widgets_.find("滚动条"); it != widgets_.end() && it->second.window) {
    it->second.window->SetBackgroundColour(panel);
    it->second.window->SetForegroundColour(accent);
  }
  status_->SetForegroundColour(accent);
  status_->SetBackgroundColour(window);
  for (auto& [name, w] : widgets_) {
    // Re-showing each HTML box repaints its links in the new colours.
    if (w.kind == ControlKind::HtmlBox) ShowLinks(w, Model().Snapshot(name));
  }
  Refresh();
}

}  // namespace sarvoke
