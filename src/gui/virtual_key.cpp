/*
 * Translates wxWidgets key codes to Windows virtual-key numbers. Named keys use a fixed table,
 * F1–F12 and keypad digits are offset ranges, lowercase letters are upper-cased, other ASCII
 * passes through unchanged, and anything else gives 0.
 */
#include "gui/virtual_key.h"

namespace sarvoke {

int VirtualKeyOf(const wxKeyEvent& e) {
  const int k = e.GetKeyCode();
  switch (k) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      return 13;
    case WXK_BACK:
      return 8;
    case WXK_TAB:
      return 9;
    case WXK_ESCAPE:
      return 27;
    case WXK_SPACE:
      return 32;
    case WXK_PAGEUP:
      return 33;
    case WXK_PAGEDOWN:
      return 34;
    case WXK_END:
      return 35;
    case WXK_HOME:
      return 36;
    case WXK_LEFT:
      return 37;
    case WXK_UP:
      return 38;
    case WXK_RIGHT:
      return 39;
    case WXK_DOWN:
      return 40;
    case WXK_INSERT:
      return 45;
    case WXK_DELETE:
      return 46;
    case WXK_SHIFT:
      return 16;
    case WXK_CONTROL:
      return 17;
    case WXK_ALT:
      return 18;
    default:
      break;
  }
  // F5 is WXK_F1 plus 4, so 116.
  if (k >= WXK_F1 && k <= WXK_F12) return 112 + (k - WXK_F1);
  // Keypad 3 gives 99.
  if (k >= WXK_NUMPAD0 && k <= WXK_NUMPAD9) return 96 + (k - WXK_NUMPAD0);
  // 'q' becomes 'Q', 81, as virtual keys name letters in uppercase.
  if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
  // Special keys outside the table and codes above 127 give 0.
  return k > 0 && k < 128 ? k : 0;
}

}  // namespace sarvoke
