// How the result list shows what the background check found of each row's share: a colour for the row,
// a word for its tooltip and the legend below the list.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

#include "app/window_model.h"

class wxListCtrl;

namespace sarvoke {

// The text colour of a row with that mark; `normal` for a row the check has said nothing of.
wxColour RowMarkColour(RowMark mark, const wxColour& normal);
// What the row's tooltip says of its share; empty for a row the check has said nothing of.
wxString RowMarkTip(RowMark mark);
// The legend of the marks, in the order the words appear: the word and its colour.
struct RowMarkWord {
  wxString word;
  wxColour colour;
};
std::vector<RowMarkWord> RowMarkLegend();

// The row under a point of the list's client area and the column it lies in; -1 for none.
int ListRowAt(wxListCtrl* list, const wxPoint& at, int* column = nullptr);

}  // namespace sarvoke
