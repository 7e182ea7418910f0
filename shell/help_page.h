#pragma once
// The help page that F1 opens from the menu: 21 fixed lines over the
// background, closed only by ESC.
#include <cstddef>

#include "machine/image_buffer.h"

namespace botnim {

inline constexpr std::size_t help_line_count = 21;
inline constexpr std::size_t help_line_length = 38;
inline constexpr int help_first_row = 3;
inline constexpr int help_column = 2;

// Each line fills columns 2 to 39; the blanks at the end of some lines erase
// the background under them. None holds a "%", so each prints as it stands.
extern const char help_lines[help_line_count][help_line_length + 1];

// Covers the menu with the background, prints the page, waits (a plain busy
// poll, nothing moves) for a code of 27, then puts the background back.
void show_help(const ImageBuffer& background);

}  // namespace botnim
