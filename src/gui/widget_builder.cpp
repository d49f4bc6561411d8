// Building a widget for each control of the model, with its events forwarded to the event table.
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/wx.h>

#include <algorithm>
#include <vector>

#include "app/main_window.h"
#include "gui/html_fallback.h"
#include "gui/label_widget.h"
#include "gui/links_widget.h"
#include "gui/main_frame_class.h"
#include "gui/native_backend.h"
#include "gui/row_marks.h"
#include "gui/virtual_key.h"
#include "gui/web_view_module.h"
#include "gui/wx_text.h"
#include "platform/url_opener.h"

namespace sarvoke {

void MainFrame::CreateWidget(const Control& c) {
  Widget w;
  w.name = c.name;
  w.kind = c.kind;
  wxWindow* parent = ParentOf(c);
  w.onPage = parent != root_;
  const wxString name = ToWx(c.name);
  // Made where it stands: a control made elsewhere and moved lays itself out twice (the list its header).
  const wxRect planned = PlannedRect(c, w.onPage);
  const wxPoint pos = planned.GetPosition();
  const wxSize size = planned.GetSize();
  const Text control = c.name;
  switch (c.kind) {
    case ControlKind::Label: {
      // The headline spans its row; its text stands where the model puts the label.
      const bool headline = c.name == kHeadlineName;
      auto* label = headline
                        ? new LabelWidget(parent, name, wxPoint(0, c.top), wxSize(kWindowWidth, c.height))
                        : new LabelWidget(parent, name, pos, size);
      label->SetLabel(ToWx(c.text));
      label->Bind(wxEVT_LEFT_DOWN, [this, control, label](wxMouseEvent& e) {
        e.Skip();
        if (label->TextRect().Contains(e.GetPosition())) RunHandler(control, Event::LeftButtonDown);
      });
      w.window = label;
      w.headline = headline;
      break;
    }
    case ControlKind::EditBox: {
      // Enter is the box's own key (the search box searches with it): without wxTE_PROCESS_ENTER, Windows
      // gives it to the dialog navigation and the box never sees it.
      wxWindow* window = nullptr;
      wxTextEntry* edit = nullptr;
      if (c.dropDown) {
        // An edit box with a list of words under it: picking one is the model's business.
        auto* combo = new wxComboBox(parent, wxID_ANY, ToWx(c.text), pos, size, 0, nullptr,
                                     wxTE_PROCESS_ENTER, wxDefaultValidator, name);
        combo->Bind(wxEVT_COMBOBOX, [this, control, combo](wxCommandEvent&) {
          if (applying_) return;
          Model().SetSelected(control, combo->GetSelection());
          RunHandler(control, Event::ItemSelected);
        });
        window = combo;
        edit = combo;
      } else {
        auto* text = new wxTextCtrl(parent, wxID_ANY, ToWx(c.text), pos, size, wxTE_PROCESS_ENTER,
                                    wxDefaultValidator, name);
        window = text;
        edit = text;
      }
      window->Bind(wxEVT_TEXT, [this, control, edit](wxCommandEvent&) {
        if (!applying_) Model().SetText(control, FromWx(edit->GetValue()));
      });
      window->Bind(wxEVT_KEY_DOWN, [this, control, edit](wxKeyEvent& e) {
        e.Skip();
        // What the box holds is in the model before the handler reads it.
        Model().SetText(control, FromWx(edit->GetValue()));
        RunHandler(control, Event::KeyPressed, VirtualKeyOf(e));
      });
      w.window = window;
      if (c.dropDown) ShowOfferedWords(w, c);
      break;
    }
    case ControlKind::MultiLineEditBox:
      w.window = new wxTextCtrl(parent, wxID_ANY, WithoutCarriageReturns(c.text), pos, size,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP, wxDefaultValidator, name);
      KeepScrollbarsShown(w.window);
      break;
    case ControlKind::Button: {
      auto* button = new wxButton(parent, wxID_ANY, wxString(), pos, size, 0, wxDefaultValidator, name);
      button->SetLabelText(ToWx(c.text));
      button->Bind(wxEVT_BUTTON, [this, control](wxCommandEvent&) { RunHandler(control, Event::Clicked); });
      w.window = button;
      break;
    }
    case ControlKind::ComboBox: {
      auto* choice = new wxChoice(parent, wxID_ANY, pos, size, 0, nullptr, 0, wxDefaultValidator, name);
      for (const Text& item : c.items) choice->Append(ToWx(item));
      choice->SetSelection(c.selected >= 0 && c.selected < static_cast<int>(c.items.size()) ? c.selected
                                                                                            : wxNOT_FOUND);
      choice->Bind(wxEVT_CHOICE, [this, control, choice](wxCommandEvent&) {
        if (applying_) return;
        Model().SetSelected(control, choice->GetSelection());
        RunHandler(control, Event::ItemSelected);
      });
      w.window = choice;
      break;
    }
    case ControlKind::ListView: {
      // Several rows may be selected (Ctrl, Shift, Ctrl+A) for the actions that take many; the others take
      // the focused one.
      auto* list =
          new wxListCtrl(parent, wxID_ANY, pos, size, wxLC_REPORT | wxBORDER_THEME, wxDefaultValidator, name);
      // At the widths the window's room gives them (FitColumns), so that they are not set twice.
      const WindowRoom room = Room();
      for (std::size_t i = 0; i < c.columns.size(); ++i)
        list->AppendColumn(ToWx(c.columns[i].header), wxLIST_FORMAT_LEFT, ColumnWidth(c, i, room));
      auto select = [this, control, list](wxListEvent&) {
        if (!applying_) TellListSelection(control, list);
      };
      list->Bind(wxEVT_KEY_DOWN, [this, control, list](wxKeyEvent& e) {
        if (e.GetKeyCode() != 'A' || e.GetModifiers() != wxMOD_CONTROL) {
          e.Skip();
          return;
        }
        // Selected all at once, told to the model once.
        const bool wasApplying = applying_;
        applying_ = true;
        for (long row = 0; row < list->GetItemCount(); ++row)
          list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        applying_ = wasApplying;
        TellListSelection(control, list);
      });
      list->Bind(wxEVT_LIST_ITEM_SELECTED, select);
      list->Bind(wxEVT_LIST_ITEM_DESELECTED, select);
      list->Bind(wxEVT_LIST_COL_CLICK, [this, control](wxListEvent& e) {
        if (e.GetColumn() >= 0) RunHandler(control, Event::HeaderClicked, e.GetColumn());
      });
      // Clicks anywhere in the list count, over a row or not; the list's inner windows see them where the
      // list is drawn by wxWidgets (GTK), the list itself where it is the system's own (Windows).
      std::vector<wxWindow*> areas(list->GetChildren().begin(), list->GetChildren().end());
      const bool systemList = areas.empty();
      if (systemList) areas.push_back(list);
      for (wxWindow* child : areas) {
        auto rightClicked = [this, control, list](wxEvent& e) {
          e.Skip();
          TellListSelection(control, list);
          RunHandler(control, Event::RightClicked);
        };
        // Windows' list view keeps the right button's release to itself and says "context menu" instead.
        if (systemList)
          child->Bind(wxEVT_CONTEXT_MENU, rightClicked);
        else
          child->Bind(wxEVT_RIGHT_UP, rightClicked);
        child->Bind(wxEVT_MOTION, [this, control, list, child](wxMouseEvent& e) {
          e.Skip();
          ShowRowTip(control, list, child, list->ScreenToClient(child->ClientToScreen(e.GetPosition())));
        });
        child->Bind(wxEVT_LEFT_DCLICK, [this, control, list, child](wxMouseEvent& e) {
          e.Skip();
          // A double-click away from every row (below the last, on the header) opens nothing, even
          // while an earlier row is still selected.
          const wxPoint at = list->ScreenToClient(child->ClientToScreen(e.GetPosition()));
          if (ListRowAt(list, at) < 0) return;
          TellListSelection(control, list);
          RunHandler(control, Event::DoubleClicked);
        });
      }
      KeepScrollbarsShown(list);
      w.window = list;
      break;
    }
    case ControlKind::TabControl: {
      tabs_ = new wxNotebook(parent, wxID_ANY, pos, size, 0, name);
      tabsName_ = c.name;
      for (const Text& caption : c.items) {
        auto* page =
            new wxPanel(tabs_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, ToWx(caption));
        tabs_->AddPage(page, ToWx(caption));
        pages_[caption] = page;
        page->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
          e.Skip();
          CallAfter([this] { UpdatePageOffset(); });
        });
      }
      if (c.selected >= 0 && c.selected < static_cast<int>(tabs_->GetPageCount()))
        tabs_->ChangeSelection(c.selected);
      tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this, control](wxBookCtrlEvent& e) {
        e.Skip();
        CreateLaterWidgets();
        ShowLegend();
        if (!applying_) Model().SetSelected(control, tabs_->GetSelection());
      });
      w.window = tabs_;
      break;
    }
    case ControlKind::PictureBox:
      w.window = new wxStaticBitmap(parent, wxID_ANY, wxBitmapBundle(), pos, size, 0, name);
      break;
    case ControlKind::WebBrowser:
      // Created once the window has painted: a web view costs more than the rest of the window, and
      // shows nothing of what it was given before it was realised.
      break;
    case ControlKind::HtmlBox: {
      auto* links = new LinksWidget(parent, name, pos, size);
      links->OnClick([this, control](int index) {
        const Control box = Model().Snapshot(control);
        if (index < 0 || index >= static_cast<int>(box.links.size())) return;
        OpenUrl(box.links[index].address);
      });
      w.window = links;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new wxCheckBox(parent, wxID_ANY, ToWx(c.text), pos, size, 0, wxDefaultValidator, name);
      box->SetValue(c.selected == 1);
      box->Bind(wxEVT_CHECKBOX, [this, control, box](wxCommandEvent&) {
        if (applying_) return;
        Model().SetSelected(control, box->GetValue() ? 1 : 0);
        RunHandler(control, Event::Clicked);
      });
      w.window = box;
      break;
    }
    case ControlKind::Timer: {
      w.timer = std::make_unique<wxTimer>(this);
      const int id = w.timer->GetId();
      Bind(
          wxEVT_TIMER,
          [this, control](wxTimerEvent&) {
            // A tick while a handler waits would run a second handler inside it; the tick is dropped.
            auto it = widgets_.find(control);
            if (handlerDepth_ == 0 && !closing_ && it != widgets_.end())
              RunHandler(control, Event::Tick, 0, it->second.ticksPerWake);
          },
          id);
      StartTimer(w, c.timerPeriod);
      break;
    }
  }
  auto& stored = widgets_[c.name] = std::move(w);
  if (stored.kind == ControlKind::HtmlBox) ShowLinks(stored, c);
  // A picture the model got before its page was built (the avatar's worker is quick) shows at once.
  if (stored.kind == ControlKind::PictureBox) ShowPicture(stored, c);
  if (stored.window) {
    Place(stored, c);
    stored.window->Show(c.visible);
    stored.window->Enable(!c.disabled);
  }
}

int MainFrame::ListSelection(wxListCtrl* list) const {
  return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

std::vector<int> MainFrame::SelectedListRows(wxListCtrl* list) const {
  std::vector<int> rows;
  for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
       row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    rows.push_back(static_cast<int>(row));
  return rows;
}

void MainFrame::TellListSelection(const Text& control, wxListCtrl* list) {
  const int focused = static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
  Model().SetSelectedRows(control, SelectedListRows(list), focused);
}

void MainFrame::CreateBrowser(Widget& w, const Control& c) {
  wxWindow* parent = ParentOf(c);
  const wxString name = ToWx(c.name);
  const wxPoint pos(c.left, c.top);
  const wxSize size(c.width, c.height);
  const WebViewModule& module = LoadWebViewModule();
  if (module.newView) w.web = module.newView(parent, name, pos, size);
  if (w.web) {
    w.window = w.web;
    return;
  }
  w.fallback = HtmlFallback::Create(parent, name, pos, size);
  // Neither a web view nor an HTML window on this machine: the box stays an empty panel.
  w.window = w.fallback ? w.fallback->Window() : new wxPanel(parent, wxID_ANY, pos, size, 0, name);
}

// The tooltip of the cell under the mouse: its whole text where the column cuts it, and what the check
// found of the row's share.
void MainFrame::ShowRowTip(const Text& control, wxListCtrl* list, wxWindow* area, const wxPoint& at) {
  int column = -1;
  const int row = ListRowAt(list, at, &column);
  wxString tip;
  if (row >= 0 && column >= 0) {
    const wxString text = list->GetItemText(row, column);
    // The list leaves a few pixels of margin on each side of a cell.
    if (list->GetTextExtent(text).x + 8 > list->GetColumnWidth(column)) tip = text;
    const wxString mark = RowMarkTip(Model().GetRowMark(control, row));
    if (!mark.empty()) tip += (tip.empty() ? "" : "\n") + mark;
  }
  if (tip == area->GetToolTipText()) return;
  if (tip.empty()) {
    area->UnsetToolTip();
  } else {
    area->SetToolTip(tip);
  }
}

}  // namespace sarvoke
