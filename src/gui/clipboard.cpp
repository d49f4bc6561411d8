#include "gui/clipboard.h"

#include <wx/clipbrd.h>

#include "gui/wx_text.h"

namespace sarvoke {

void PutOnClipboard(const Text& text) {
  if (!wxTheClipboard->Open()) return;
  wxTheClipboard->SetData(new wxTextDataObject(ToWx(text)));
  // The text stays on the clipboard after the program ends, where a clipboard manager runs.
  wxTheClipboard->Flush();
  wxTheClipboard->Close();
}

}  // namespace sarvoke
