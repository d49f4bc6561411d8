/*
 * Adjusts GTK beneath wxWidgets for the window: a compact style sheet installed once on the
 * default screen, a default icon list for windows without their own, scrollbars kept drawn through
 * a window's whole tree, and one font for every widget. The two sheets are separate providers at
 * application priority. The font's provider is kept and reloaded on each call, so a later call
 * replaces the font rule rather than stacking another sheet.
 */
#include "gui/native_backend.h"

#include <gtk/gtk.h>
#include <wx/iconbndl.h>
#include <wx/window.h>

#include <cmath>
#include <cstdio>

namespace sarvoke {

void InstallCompactStyle() {
  static bool installed = false;
  if (installed) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return;
  // Set only once a screen exists, so a call made before there is one tries again on the next
  // call.
  installed = true;
  // The window's controls are 20 to 24 pixels high; the theme's paddings would clip their text.
  static const char css[] =
      "entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
      "button { min-height: 0; min-width: 0; padding: 0 4px; }\n"
      "combobox button, combobox box { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
      "notebook tab { min-height: 0; padding: 2px 8px; }\n"
      "notebook header.top tabs { margin: 0; }\n";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen keeps its own reference to the provider, so dropping ours leaves the sheet in
  // force.
  g_object_unref(provider);
}

void UseIconsForEveryWindow(const wxIconBundle& icons) {
  GList* list = nullptr;
  for (std::size_t i = 0; i < icons.GetIconCount(); ++i) {
    const wxIcon icon = icons.GetIconByIndex(i);
    if (icon.IsOk()) list = g_list_append(list, icon.GetPixbuf());
  }
  // With no usable icon the toolkit's defaults are left as they are.
  if (list) gtk_window_set_default_icon_list(list);
  g_list_free(list);
}

void KeepScrollbarsShown(wxWindow* window) {
  if (!window) return;
  GtkWidget* widget = window->GetHandle();
  if (widget && GTK_IS_SCROLLED_WINDOW(widget))
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
  // Recurses into every descendant, so the inner windows of a list are reached too.
  for (wxWindow* child : window->GetChildren()) KeepScrollbarsShown(child);
}

void UseFontEverywhere(const std::string& face, double points) {
  static GtkCssProvider* provider = nullptr;
  GdkScreen* screen = gdk_screen_get_default();
  // A quote would end the CSS string early; on any rejected input the previous font rule stays.
  if (!screen || face.empty() || face.find('"') != std::string::npos || points <= 0) return;
  // Created and added once; later calls only reload its text.
  if (!provider) {
    provider = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  char size[32];
  // The style sheet wants a decimal point whatever the locale.
  const long centi = std::lround(points * 100);
  // 10.5 points gives centi 1050 and "10.50"; 9.999 rounds to 1000 and "10.00".
  std::snprintf(size, sizeof size, "%ld.%02ld", centi / 100, centi % 100);
  const std::string css = "* { font-family: \"" + face + "\"; font-size: " + size + "pt; }\n";
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
}

}  // namespace sarvoke
