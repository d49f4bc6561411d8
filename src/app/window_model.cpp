/*
 * Implements the window model: controls sit in a vector reached through a name-to-position map,
 * and one mutex guards the controls, menus, event table, look and view. Every setter goes through
 * Change, which edits the control under the lock and reports to the view only when something
 * actually changed. Every call into the view, and every event handler, first copies what it needs
 * under the lock and then runs outside it, so a callback can call back into the model without
 * deadlocking. Per-row stamps let RowsChangedSince send a front-end only the rows that changed,
 * and rowsGeneration keeps MarkRow from marking a list that has since been refilled.
 */
#include "app/window_model.h"

#include <algorithm>

#include "app/main_window.h"
#include "platform/event_pump.h"

namespace sarvoke {

// Runs before the model is shared, so it takes no lock; controls_ only grows here, which keeps
// every index_ position valid for the model's lifetime.
WindowModel::WindowModel() {
  for (Control& c : MainWindowControls()) Add(std::move(c));
  menus_[Text(kResultMenu)] = ResultMenuEntries();
}

// The position is recorded before push_back, so it is the new element's index; a repeated name
// points the map at the later control.
void WindowModel::Add(Control c) {
  index_[c.name] = controls_.size();
  controls_.push_back(std::move(c));
}

// Takes no lock: every caller must already hold mutex_, and the returned pointer is valid only
// while it does.
Control* WindowModel::Find(const Text& name) {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &controls_[it->second];
}

const Control* WindowModel::Find(const Text& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &controls_[it->second];
}

// The shared_ptr copy keeps the current view alive even if SetView replaces it during the call.
void WindowModel::Notify(const Text& name, Property what) {
  std::shared_ptr<WindowView> view;
  {
    std::lock_guard lock(mutex_);
    view = view_;
  }
  if (view && view->changed) view->changed(name, what);
}

// Applies `apply` to the named control under the lock, then tells the view. `apply` returns whether
// anything changed, so that the view is not told of writes that change nothing.
template <typename F>
void WindowModel::Change(const Text& name, Property what, F&& apply) {
  // For an unknown name `apply` never runs, so nothing changes and nothing is reported.
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    if (Control* c = Find(name)) changed = apply(*c);
  }
  if (changed) Notify(name, what);
}

Text WindowModel::Title() const { return Text(kWindowTitle); }

void WindowModel::WindowGeometry(int& left, int& top, int& width, int& height) const {
  left = kWindowLeft;
  top = kWindowTop;
  width = kWindowWidth;
  height = kWindowHeight;
}

int WindowModel::WindowWidth() const { return kWindowWidth; }

WindowLook WindowModel::Look() const {
  std::lock_guard lock(mutex_);
  return look_;
}

void WindowModel::SetLook(const WindowLook& look) {
  {
    std::lock_guard lock(mutex_);
    look_ = look;
  }
  // Always reports the change, with an empty control name, even when the look is unchanged.
  Notify("", Property::Look);
}

bool WindowModel::Has(const Text& name) const {
  std::lock_guard lock(mutex_);
  return Find(name) != nullptr;
}

Control WindowModel::Snapshot(const Text& name, bool withRows) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(name);
  if (!c) return Control{};
  if (withRows) return *c;
  // Copying a long list's cells for a change of its selection or marks would cost more than the change:
  // the rows step aside while the rest is copied (under the lock, so nobody sees them gone).
  Control& held = const_cast<Control&>(*c);
  std::vector<std::vector<Text>> rows;
  rows.swap(held.rows);
  // The copy carries empty rows but keeps rowMarks and rowStamps, so its row count reads 0 while
  // its marks do not.
  Control copy = held;
  rows.swap(held.rows);
  return copy;
}

// Example: with row stamps {3, 6, 7} and revision 5, rows 1 and 2 are returned, and `cleared` is
// true only if DeleteAllRows ran at a revision above 5. The returned revision is always the
// current one, to be passed back next time.
WindowModel::RowChanges WindowModel::RowsChangedSince(const Text& name, std::uint64_t revision) const {
  std::lock_guard lock(mutex_);
  RowChanges out;
  const Control* c = Find(name);
  if (!c) return out;
  out.revision = c->rowsRevision;
  out.cleared = c->rowsClearedAt > revision;
  out.rowCount = static_cast<int>(c->rows.size());
  // Rows without a stamp are never sent; each of AppendRow, SetCell and DeleteAllRows keeps rows
  // and rowStamps the same length.
  for (std::size_t r = 0; r < c->rows.size() && r < c->rowStamps.size(); ++r)
    if (c->rowStamps[r] > revision) out.rows.emplace_back(static_cast<int>(r), c->rows[r]);
  return out;
}

std::vector<Text> WindowModel::ControlNames() const {
  std::lock_guard lock(mutex_);
  std::vector<Text> names;
  for (const Control& c : controls_) names.push_back(c.name);
  return names;
}

// Each use forms a whole function body: it needs a parameter called `name`, takes the lock and
// returns the fallback for an unknown control.
#define SARVOKE_READ(expr, fallback) \
  std::lock_guard lock(mutex_);      \
  const Control* c = Find(name);     \
  return c ? (expr) : (fallback)

Text WindowModel::GetText(const Text& name) const { SARVOKE_READ(c->text, Text()); }
bool WindowModel::IsDisabled(const Text& name) const { SARVOKE_READ(c->disabled, false); }
bool WindowModel::IsVisible(const Text& name) const { SARVOKE_READ(c->visible, false); }
int WindowModel::GetLeft(const Text& name) const { SARVOKE_READ(c->left, 0); }
int WindowModel::GetWidth(const Text& name) const { SARVOKE_READ(c->width, 0); }
int WindowModel::GetSelected(const Text& name) const { SARVOKE_READ(c->selected, -1); }
std::vector<int> WindowModel::SelectedRows(const Text& name) const {
  SARVOKE_READ(c->selectedRows, std::vector<int>{});
}
std::vector<Text> WindowModel::Items(const Text& name) const { SARVOKE_READ(c->items, std::vector<Text>{}); }
int WindowModel::RowCount(const Text& name) const { SARVOKE_READ(static_cast<int>(c->rows.size()), 0); }
std::vector<std::vector<Text>> WindowModel::Rows(const Text& name) const {
  SARVOKE_READ(c->rows, std::vector<std::vector<Text>>{});
}
int WindowModel::TimerPeriod(const Text& name) const { SARVOKE_READ(c->timerPeriod, 0); }
unsigned WindowModel::RowsGeneration(const Text& name) const { SARVOKE_READ(c->rowsGeneration, 0u); }
std::vector<RowMark> WindowModel::RowMarks(const Text& name) const {
  SARVOKE_READ(c->rowMarks, std::vector<RowMark>{});
}

#undef SARVOKE_READ

Text WindowModel::GetCell(const Text& name, int row, int column) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(name);
  // Row and column out of range both read as an empty text rather than failing.
  if (!c || row < 0 || row >= static_cast<int>(c->rows.size())) return Text();
  const auto& r = c->rows[row];
  return column >= 0 && column < static_cast<int>(r.size()) ? r[column] : Text();
}

void WindowModel::SetText(const Text& name, const Text& text) {
  Change(name, Property::Text, [&](Control& c) {
    if (c.text == text) return false;
    c.text = text;
    return true;
  });
}

void WindowModel::SetDisabled(const Text& name, bool disabled) {
  Change(name, Property::Disabled, [&](Control& c) {
    if (c.disabled == disabled) return false;
    c.disabled = disabled;
    return true;
  });
}

void WindowModel::SetVisible(const Text& name, bool visible) {
  Change(name, Property::Visible, [&](Control& c) {
    if (c.visible == visible) return false;
    c.visible = visible;
    return true;
  });
}

void WindowModel::SetLeft(const Text& name, int left) {
  Change(name, Property::Geometry, [&](Control& c) {
    if (c.left == left) return false;
    c.left = left;
    return true;
  });
}

void WindowModel::SetWidth(const Text& name, int width) {
  Change(name, Property::Geometry, [&](Control& c) {
    if (c.width == width) return false;
    c.width = width;
    return true;
  });
}

void WindowModel::SetSortIndicator(const Text& name, int column, bool descending) {
  Change(name, Property::SortIndicator, [&](Control& c) {
    // A column outside the list's columns becomes -1 and always clears `descending`; for example,
    // column 7 of a 5-column list gives -1 with no downward arrow.
    const int next = column >= 0 && column < static_cast<int>(c.columns.size()) ? column : -1;
    const bool down = next >= 0 && descending;
    if (c.sortColumn == next && c.sortDescending == down) return false;
    c.sortColumn = next;
    c.sortDescending = down;
    return true;
  });
}

void WindowModel::SetSelected(const Text& name, int index) {
  Change(name, Property::Selection, [&](Control& c) {
    // Example: a combo box with 3 items given index 3 ends with no selection, and a check box
    // accepts only 0 or 1.
    const int count = c.kind == ControlKind::CheckBox   ? 2
                      : c.kind == ControlKind::ListView ? static_cast<int>(c.rows.size())
                                                        : static_cast<int>(c.items.size());
    const int next = index >= 0 && index < count ? index : -1;
    std::vector<int> rows;
    // For a list view the single selected row becomes the whole multi-selection; other kinds end
    // with an empty selectedRows.
    if (next >= 0 && c.kind == ControlKind::ListView) rows.push_back(next);
    if (c.selected == next && c.selectedRows == rows) return false;
    c.selected = next;
    c.selectedRows = std::move(rows);
    return true;
  });
}

void WindowModel::SetSelectedRows(const Text& name, const std::vector<int>& rows, int focused) {
  Change(name, Property::Selection, [&](Control& c) {
    std::vector<int> next;
    // Example: rows {4, 1, 9, 1} on a 5-row list with focused 9 keep {1, 4}; 9 is gone, so
    // `selected` becomes 1.
    for (const int r : rows)
      if (r >= 0 && r < static_cast<int>(c.rows.size())) next.push_back(r);
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    const bool among = std::find(next.begin(), next.end(), focused) != next.end();
    const int one = among ? focused : next.empty() ? -1 : next.front();
    if (c.selected == one && c.selectedRows == next) return false;
    c.selected = one;
    c.selectedRows = std::move(next);
    return true;
  });
}

void WindowModel::SetItems(const Text& name, const std::vector<Text>& items) {
  Change(name, Property::Items, [&](Control& c) {
    if (c.items == items) return false;
    c.items = items;
    // A list view's selection refers to rows, not items, so only other kinds lose a selection that
    // the shorter list no longer reaches.
    if (c.kind != ControlKind::ListView && c.selected >= static_cast<int>(items.size())) c.selected = -1;
    return true;
  });
}

void WindowModel::AddItem(const Text& name, const Text& item) {
  Change(name, Property::Items, [&](Control& c) {
    // Always reports the change and keeps duplicates; no existing selection is touched.
    c.items.push_back(item);
    return true;
  });
}

void WindowModel::DeleteAllRows(const Text& name) {
  Change(name, Property::Rows, [&](Control& c) {
    c.rows.clear();
    c.rowMarks.clear();
    c.rowStamps.clear();
    // Clearing takes a revision of its own and records it, so RowsChangedSince tells every mirror
    // that looked earlier to start again.
    c.rowsClearedAt = ++c.rowsRevision;
    // Makes every generation read before this call stale, so MarkRow calls for the old rows are
    // refused.
    ++c.rowsGeneration;
    c.selected = -1;
    c.selectedRows.clear();
    return true;
  });
}

int WindowModel::AppendRow(const Text& name) {
  int row = -1;
  Change(name, Property::Rows, [&](Control& c) {
    // Starts with one empty cell per column and mark None, which keeps rows, rowMarks and
    // rowStamps the same length.
    c.rows.emplace_back(c.columns.size());
    c.rowMarks.push_back(RowMark::None);
    c.rowStamps.push_back(++c.rowsRevision);
    row = static_cast<int>(c.rows.size()) - 1;
    return true;
  });
  // Stays -1 when the name is unknown, since the lambda never ran.
  return row;
}

RowMark WindowModel::GetRowMark(const Text& name, int row) const {
  std::lock_guard lock(mutex_);
  const Control* c = Find(name);
  if (!c || row < 0 || row >= static_cast<int>(c->rowMarks.size())) return RowMark::None;
  return c->rowMarks[row];
}

bool WindowModel::MarkRow(const Text& name, int row, RowMark mark, unsigned generation) {
  bool set = false;
  Change(name, Property::RowMarks, [&](Control& c) {
    // Rejects a stale generation or a row out of range; if the rows and generation match, MarkRow
    // returns true even when the mark was already set, but nothing is reported then.
    if (c.rowsGeneration != generation || row < 0 || row >= static_cast<int>(c.rowMarks.size())) return false;
    set = true;
    if (c.rowMarks[row] == mark) return false;
    c.rowMarks[row] = mark;
    return true;
  });
  return set;
}

void WindowModel::SetCell(const Text& name, int row, int column, const Text& text) {
  Change(name, Property::Cell, [&](Control& c) {
    if (row < 0 || row >= static_cast<int>(c.rows.size()) || column < 0 ||
        column >= static_cast<int>(c.columns.size())) {
      return false;
    }
    // The column bound comes from `columns`, the same count AppendRow gives each row.
    c.rows[row][column] = text;
    // Stamped and reported even when the text is unchanged.
    c.rowStamps[row] = ++c.rowsRevision;
    return true;
  });
}

void WindowModel::SetTimerPeriod(const Text& name, int periodMs) {
  Change(name, Property::TimerPeriod, [&](Control& c) {
    // A negative period is treated as 0, which means stopped.
    const int next = periodMs > 0 ? periodMs : 0;
    if (c.timerPeriod == next) return false;
    c.timerPeriod = next;
    return true;
  });
}

void WindowModel::SetPicture(const Text& name, const Bytes& imageFile) {
  Change(name, Property::Picture, [&](Control& c) {
    // Always reports the change, even for identical bytes.
    c.picture = imageFile;
    return true;
  });
}

void WindowModel::SetBrowserAddress(const Text& name, const Text& localFile) {
  // Pointing the box at the same file again reloads it: the file may have been rewritten.
  Change(name, Property::BrowserAddress, [&](Control& c) {
    c.browserAddress = localFile;
    return true;
  });
}

std::vector<MenuEntry> WindowModel::Menu(const Text& menu) const {
  std::lock_guard lock(mutex_);
  auto it = menus_.find(menu);
  return it == menus_.end() ? std::vector<MenuEntry>{} : it->second;
}

// The box is shown outside the lock, so a blocking dialog leaves the model usable from other
// threads.
void WindowModel::MessageBox(const Text& message) {
  std::shared_ptr<WindowView> view;
  {
    std::lock_guard lock(mutex_);
    view = view_;
  }
  if (view && view->messageBox) view->messageBox(message);
}

void WindowModel::ShowPopupMenu(const Text& menu) {
  std::shared_ptr<WindowView> view;
  {
    std::lock_guard lock(mutex_);
    view = view_;
  }
  if (view && view->popupMenu) view->popupMenu(menu);
}

void WindowModel::SetClipboardText(const Text& text) {
  std::shared_ptr<WindowView> view;
  {
    std::lock_guard lock(mutex_);
    view = view_;
  }
  if (view && view->setClipboard) view->setClipboard(text);
}

std::string WindowModel::AskSaveFileName(const Text& title, const Text& suggestedName) {
  std::shared_ptr<WindowView> view;
  {
    std::lock_guard lock(mutex_);
    view = view_;
  }
  // With no view, or a view without this member, the answer is "" (cancelled).
  return view && view->saveFileName ? view->saveFileName(title, suggestedName) : std::string();
}

int WindowModel::AskChoice(const Text& question, const Text& first, const Text& second) {
  std::shared_ptr<WindowView> view;
  {
    std::lock_guard lock(mutex_);
    view = view_;
  }
  // Likewise -1 when nothing can ask.
  return view && view->choice ? view->choice(question, first, second) : -1;
}

void WindowModel::LetEventsRun() { LetPendingEventsRun(); }

void WindowModel::Bind(const Text& control, Event event, EventHandler handler) {
  std::lock_guard lock(mutex_);
  // A second Bind for the same control and event replaces the first handler.
  handlers_[{control, event}] = std::move(handler);
}

bool WindowModel::IsBound(const Text& control, Event event) const {
  std::lock_guard lock(mutex_);
  return handlers_.count({control, event}) != 0;
}

// The handler is copied and run outside the lock, so it may bind, fire or change controls; `arg`
// is passed through unchanged.
bool WindowModel::Fire(const Text& control, Event event, int arg) {
  EventHandler handler;
  {
    std::lock_guard lock(mutex_);
    auto it = handlers_.find({control, event});
    if (it == handlers_.end()) return false;
    handler = it->second;
  }
  handler(arg);
  return true;
}

void WindowModel::SetView(WindowView view) {
  // Built before taking the lock to keep the critical section short; calls already in progress
  // keep using the old view.
  auto shared = std::make_shared<WindowView>(std::move(view));
  std::lock_guard lock(mutex_);
  view_ = std::move(shared);
}

std::shared_ptr<HeadlessView> AttachHeadlessView(WindowModel& model,
                                                 std::function<void(const Text&)> onMessage) {
  // Each lambda holds a shared_ptr to the recorder, so the recorder lives as long as the returned
  // pointer or the model's view, whichever lasts longer.
  auto recorder = std::make_shared<HeadlessView>();
  WindowView view;
  view.messageBox = [recorder, onMessage](const Text& message) {
    {
      std::lock_guard lock(recorder->mutex);
      recorder->messages.push_back(message);
    }
    // Called after the recorder's lock is released, so `onMessage` can read the recorder.
    if (onMessage) onMessage(message);
  };
  view.popupMenu = [recorder](const Text& menu) {
    std::lock_guard lock(recorder->mutex);
    recorder->menusShown.push_back(menu);
  };
  view.setClipboard = [recorder](const Text& text) {
    std::lock_guard lock(recorder->mutex);
    recorder->clipboard.push_back(text);
  };
  view.saveFileName = [recorder](const Text&, const Text& suggestedName) {
    std::lock_guard lock(recorder->mutex);
    recorder->saveAsked.push_back(suggestedName);
    // The answer is read under the recorder's mutex, so tests can change saveAnswer or
    // choiceAnswer while the model runs.
    return recorder->saveAnswer;
  };
  view.choice = [recorder](const Text& question, const Text&, const Text&) {
    std::lock_guard lock(recorder->mutex);
    recorder->choicesAsked.push_back(question);
    return recorder->choiceAnswer;
  };
  model.SetView(std::move(view));
  return recorder;
}

std::vector<Text> RecordedMessages(HeadlessView& view) {
  // Returns a copy taken under the lock, so the caller does not race later message boxes.
  std::lock_guard lock(view.mutex);
  return view.messages;
}

}  // namespace sarvoke
