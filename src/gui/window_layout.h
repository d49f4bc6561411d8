// Where each control of the window goes: the model places controls as designed at 100 % (a 12-pixel
// font); the window scales that design with its font and hands the room of a larger window to the result
// list, the board and the text pages. Rows of controls keep their order and spacing: a row below a
// growing control moves down with its lower edge.
//
//   const WindowRoom room = {1.25, 0, 0};   // a 15-pixel font, the window at its least size
//   wxRect r = ControlRect(control, model, room);
#pragma once

#include <wx/gdicmn.h>

#include "app/window_model.h"

namespace sarvoke {

// The font size of the design, in pixels of its em.
inline constexpr int kDesignFontPixels = 12;

struct WindowRoom {
  double scale = 1.0;   // the window's font against the design's
  int extraWidth = 0;   // the client area's width beyond the scaled design's
  int extraHeight = 0;  // and its height
};

// The client area of the design, scaled: the outer size less the borders and caption of the system the
// window was drawn on.
wxSize DesignClientSize(double scale);

// A design length scaled; lengths that meet in the design still meet.
int Scaled(int designLength, double scale);

// Where the control goes in the window's coordinates (as the model counts: page controls relative to the
// tab control).
wxRect ControlRect(const Control& c, const WindowModel& model, const WindowRoom& room);

// Whether the control takes the window's extra width (the rows that span the window, the list, the board,
// the text pages).
bool GrowsWithWindow(const Text& name);

}  // namespace sarvoke
