// Character references of HTML undone in a text of code page 936: what a page writes as "&amp;", "&lt;",
// "&#20013;" or "&#x4E2D;" is shown as the character it stands for.
//
//   DecodeHtmlEntities("C++ &amp; Qt &#x5165;&#38376;")   == "C++ & Qt 入门"
#pragma once

#include "text/text.h"

namespace sarvoke {

// `text` with its character references replaced: the named ones a page's text commonly holds (amp, lt,
// gt, quot, apos, nbsp as a space, and a few more) and numeric ones, decimal or hexadecimal. A reference
// that names no character of code page 936 becomes "?"; anything that is no reference (an unknown name,
// a "&" on its own, a number out of range) stays as it is.
Text DecodeHtmlEntities(std::string_view text);

}  // namespace sarvoke
