#pragma once
// Whether a text shows anything: the one rule the name popup and the loopback server both apply to player
// and guardian names, decided from the Unicode character properties. Stateless; any thread.
#include <string_view>

namespace visibletext {

// True when the UTF-8 text holds at least one character that shows: anything but white space, default-
// ignorable code points, controls, format characters, non-spacing marks and the blank symbols. Text
// that is not well-formed UTF-8 is no name and shows nothing.
bool hasVisibleCharacter(std::string_view utf8);

}  // namespace visibletext
