// Which characters end a word in SQL text: shared by the highlighter's word scan and the script
// runner's search for SET TERM.
#pragma once

// Control characters and the blank, ASCII punctuation except _ # $ @, and the section sign,
// degree sign and acute accent. Letters, digits and every character above 255 except those
// three belong to words.
bool IsWordBreakChar(char16_t c);
