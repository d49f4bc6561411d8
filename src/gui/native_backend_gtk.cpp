#include "gui/native_backend.h"

#include <fontconfig/fontconfig.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/iconbndl.h>
#include <wx/window.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace sarvoke {
namespace {

// Closing asked for by a signal goes the close box's way, so the settings are written.
gboolean CloseOnSignal(gpointer) {
  if (wxTheApp) {
    if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close();
    // The window is deleted in idle time, which a signal source does not start by itself.
    wxWakeUpIdle();
  }
  return G_SOURCE_CONTINUE;
}

// The display's name from the environment, fit for one line on a terminal.
std::string DisplayName(const char* variable) {
  const char* value = std::getenv(variable);
  std::string name = value ? value : "";
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return name;
}

std::thread fontConfiguration;

}  // namespace

void ToolkitStarted() {
  // Safe beside Pango's own reading of it: the first to finish sets it, the other's copy is dropped.
  if (!fontConfiguration.joinable()) fontConfiguration = std::thread([] { FcInit(); });
}

void ToolkitEnded() {
  if (fontConfiguration.joinable()) fontConfiguration.join();
}

void CloseTopWindowOnEndRequests() {
  g_unix_signal_add(SIGTERM, CloseOnSignal, nullptr);
  g_unix_signal_add(SIGINT, CloseOnSignal, nullptr);
}

// GTK opens the Wayland display or the X display that the environment names, and gtk_init_check fails
// when there is neither or it cannot.
std::string ToolkitStartProblem() {
  const std::string x = DisplayName("DISPLAY"), wayland = DisplayName("WAYLAND_DISPLAY");
  if (x.empty() && wayland.empty()) return "no display to open the window on (DISPLAY is not set)";
  std::string named;
  if (!wayland.empty()) named = wayland + " (WAYLAND_DISPLAY)";
  if (!x.empty()) named += (named.empty() ? "" : " nor ") + x + " (DISPLAY)";
  return "cannot open the display " + named;
}

// The 12-pixel size the design names is the height of a Windows font's em; asked of a CJK face as its
// line height, it gives an 8-pixel em, at which a space is hinted away.
std::vector<std::string> PreferredChineseFaces() {
  return {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "Microsoft YaHei"};
}

void InstallStyle(const std::string& face, double points) {
  static bool installed = false;
  if (installed) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return;
  installed = true;
  // The window's controls are 20 to 24 pixels high; the theme's paddings would clip their text.
  std::string css =
      "entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
      "button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
      "combobox button, combobox box { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
      "notebook tab { min-height: 0; padding: 2px 8px; }\n"
      "notebook header.top tabs { margin: 0; }\n";
  if (!face.empty() && face.find('"') == std::string::npos && points > 0) {
    char size[32];
    // The style sheet wants a decimal point whatever the locale.
    const long centi = std::lround(points * 100);
    std::snprintf(size, sizeof size, "%ld.%02ld", centi / 100, centi % 100);
    css += "* { font-family: \"" + face + "\"; font-size: " + size + "pt; }\n";
  }
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

void UseIconsForEveryWindow(const wxIconBundle& icons) {
  GList* list = nullptr;
  for (std::size_t i = 0; i < icons.GetIconCount(); ++i) {
    const wxIcon icon = icons.GetIconByIndex(i);
    if (icon.IsOk()) list = g_list_append(list, icon.GetPixbuf());
  }
  if (list) gtk_window_set_default_icon_list(list);
  g_list_free(list);
}

void KeepScrollbarsShown(wxWindow* window) {
  if (!window) return;
  GtkWidget* widget = window->GetHandle();
  if (widget && GTK_IS_SCROLLED_WINDOW(widget))
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
  for (wxWindow* child : window->GetChildren()) KeepScrollbarsShown(child);
}

int NaturalHeight(wxWindow* window) {
  GtkWidget* widget = window ? window->GetHandle() : nullptr;
  if (!widget) return 0;
  int natural = 0;
  gtk_widget_get_preferred_height(widget, nullptr, &natural);
  return natural;
}

}  // namespace sarvoke
