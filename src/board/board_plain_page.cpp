// The board page for an HTML window that reads no stylesheet. Its look comes from lyb.css: no list
// numbers or bullets (the page numbers its entries itself), each entry a white box with a 1-pixel border
// of the board's border colour and 5 pixels above it, dark grey text and blue links. Spelled here in the
// attributes of HTML 3 that every such window reads: the body's colours and tables with background
// colours, a table inside a table of the border colour making the border.
#include <cctype>
#include <string>

#include "board/board_pages.h"

namespace sarvoke {
namespace {

// The colour of the entries' border: the one in the rule for the entries (".commentlist li"), as
// BoardStylesheet put it there; the stylesheet's own default elsewhere.
Text EntryBorderColor(std::string_view stylesheet) {
  const Text fallback = "#CCCCCC";
  const auto rule = stylesheet.find(".commentlist li {");
  if (rule == std::string_view::npos) return fallback;
  const std::string_view lead = "border: 1px solid ";
  const auto end = stylesheet.find('}', rule);
  const auto at = stylesheet.find(lead, rule);
  if (at == std::string_view::npos || at > end) return fallback;
  const std::string_view rest = stylesheet.substr(at + lead.size());
  const auto semicolon = rest.find(';');
  if (semicolon == std::string_view::npos || semicolon > 32) return fallback;
  const std::string_view color = rest.substr(0, semicolon);
  // A colour only: "#" and hex digits, or letters (a colour's name).
  for (const char c : color)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '#') return fallback;
  return color.empty() ? fallback : Text(color);
}

}  // namespace

Text BoardPageWithoutStylesheet(std::string_view page, std::string_view stylesheet) {
  const Text border = EntryBorderColor(stylesheet);
  const Text entryOpen =
      "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td height=\"5\"></td></tr></table>"
      "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\" bgcolor=\"" +
      border +
      "\"><tr><td><table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" bgcolor=\"#FFFFFF\"><tr><td>";
  // The lists only group the entries; list-style none draws neither numbers nor bullets. The divisions
  // only carry the classes: without them the entries' text starts at the box's top, as with the
  // stylesheet, rather than a paragraph's space below it.
  Text out = MultiReplace(page,
                          {{"<ol class=\"commentlist\">", ""},
                           {"</ol>", ""},
                           {"<ul class=\"children\">", ""},
                           {"</ul>", ""},
                           {"<div class=\"comment-body\">", ""}},
                          -1, 1, true);
  out = MultiReplace(out,
                     {{"<div class=\"commenttext\">", ""},
                      {"</div>", ""},
                      {"<body>", "<body bgcolor=\"#FFFFFF\" text=\"#222222\" link=\"#21759B\">"},
                      {"<li id=\"comment-253\">", entryOpen},
                      {"</li>", "</td></tr></table></td></tr></table>"}},
                     -1, 1, true);
  return out;
}

}  // namespace sarvoke
