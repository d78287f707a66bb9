// Shared text procedures; texts are UTF-8 and characters are Unicode characters.
#pragma once

#include <string>
#include <string_view>

// Replaces every `oldText` by `newText`, matching with A-Z lowered on both
// sides; the search goes on after the inserted text, so it never matches
// inside it. An empty `oldText` replaces nothing.
std::string ReplaceAllNoCase(std::string_view oldText, std::string_view newText,
                             std::string_view text);

// The first or last `n` characters; the whole text when it is shorter, "" for n <= 0.
std::string TakeLeft(std::string_view text, int n);
std::string TakeRight(std::string_view text, int n);

// 1-based position of `find` in `text` at or after character `start` (start <= 1
// searches the whole text); 0 when absent or when `find` is empty.
// The UTF-32 form suits callers that search one big text many times.
int WidePosFrom(std::u32string_view find, std::u32string_view text, int start);
int WidePosFrom(std::string_view find, std::string_view text, int start);
