#pragma once
// Text that people wrote (a typed name, a name from the network) made fit
// for a one-line label.
//
// A label shows what it is given: a control character as a box, a line
// break as a second line over whatever is below, and combining marks that
// follow no letter as a column of accents. So such text is cleaned where it
// comes in: on typing (acceptsTyped) and on reading it back or receiving it
// (cleanLabelText).
#include <string>
#include <string_view>

namespace eng {

// Combining marks (the Unicode general categories Mn, Mc and Me).
bool isCombiningMark(char32_t c);
// Control characters (C0, DEL and C1, the line feed among them) and the line
// and paragraph separators.
bool isControlOrBreak(char32_t c);

// Marks kept after one letter: enough for the clusters of the game's
// scripts (a Devanagari consonant takes a nukta, a vowel sign and a nasal
// mark), not for a stack.
inline constexpr int kMaxMarksInARow = 3;

// text with invalid UTF-8 and control characters taken out, line breaks and
// tabs read as one space between words, and every combining mark that
// follows no letter taken out too: at the start, after a space, the same
// mark twice in a row, or past kMaxMarksInARow after one letter. Clean text
// comes back as it is.
std::string cleanLabelText(std::string_view text);

// Whether next (one character, UTF-8) may follow text (clean) when typed:
// false for control characters (line breaks and tabs among them: a one-line
// field takes none) and for the marks cleanLabelText would take out there.
bool acceptsTyped(std::string_view text, std::string_view next);

}  // namespace eng
