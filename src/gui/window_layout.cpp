#include "gui/window_layout.h"

#include <cmath>
#include <string_view>

#include "app/main_window.h"

namespace sarvoke {
namespace {

struct Growing {
  std::string_view name;
  bool height;  // also takes the extra height
};

// The controls that take a larger window's room; the ticker's bar spans the window's width.
constexpr Growing kGrowing[] = {
    {"广告条", false}, {"高级选择夹1", true}, {"超级列表框1", true},
    {"编辑框3", true}, {"编辑框4", true},     {"Velmora留言系统超文本浏览框1", true},
};

const Growing* GrowingOf(const Text& name) {
  for (const Growing& g : kGrowing) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

// Whether `c` stands below a control of the same parent that takes the extra height: it then moves down
// with that control's lower edge.
bool BelowAGrowingControl(const Control& c, const WindowModel& model) {
  for (const Growing& g : kGrowing) {
    if (!g.height || g.name == c.name) continue;
    const Control other = model.Snapshot(Text(g.name), false);
    if (other.parent == c.parent && c.top >= other.top + other.height) return true;
  }
  return false;
}

}  // namespace

wxSize DesignClientSize(double scale) {
  return wxSize(Scaled(kWindowWidth - 6, scale), Scaled(kWindowHeight - 31, scale));
}

int Scaled(int designLength, double scale) { return static_cast<int>(std::lround(designLength * scale)); }

bool GrowsWithWindow(const Text& name) { return GrowingOf(name) != nullptr; }

wxRect ControlRect(const Control& c, const WindowModel& model, const WindowRoom& room) {
  const double s = room.scale;
  wxRect r(Scaled(c.left, s), Scaled(c.top, s), 0, 0);
  r.width = Scaled(c.left + c.width, s) - r.x;
  r.height = Scaled(c.top + c.height, s) - r.y;
  if (const Growing* g = GrowingOf(c.name)) {
    r.width += room.extraWidth;
    if (g->height) r.height += room.extraHeight;
  } else if (BelowAGrowingControl(c, model)) {
    r.y += room.extraHeight;
    // Below the tab control, the links keep to the window's right edge.
    if (c.parent.empty()) r.x += room.extraWidth;
  }
  return r;
}

}  // namespace sarvoke
