// Reading lines and the integers in them.
#pragma once

#include <cstdio>

// A line holds at most 127 characters and its terminating zero; the rest of
// a longer physical line is read and dropped.
constexpr int LINE_BUFFER_SIZE = 128;
constexpr int LINE_LIMIT = LINE_BUFFER_SIZE - 1;

constexpr int READ_END = -1;     // end of input, nothing read
constexpr int READ_FAILED = -2;  // reading failed READ_RETRY_LIMIT times running
constexpr int READ_RETRY_LIMIT = 100;

// Reads one line without its newline into buffer (LINE_BUFFER_SIZE bytes)
// and returns the characters stored. A last line without a newline still
// counts as a line. A read error is reported ("error: ...") and reading
// goes on.
int read_line(char* buffer, std::FILE* stream);

// White space as the C library counts it: blank, tab, newline, vertical
// tab, form feed, carriage return.
bool is_blank(char c);
// The first word of line (after any white space) is word.
bool first_word_is(const char* line, const char* word);

// Reads an optionally signed decimal integer at p, after any white space.
// Values beyond the 32-bit range saturate. Returns false, leaving value
// as it was, when no integer begins there.
bool read_int(const char*& p, int& value);
// The integer that follows the first word of the line.
bool read_int_after_word(const char* line, int& value);
// The integer after prefix, which must open the line.
bool read_int_after_prefix(const char* line, const char* prefix, int& value);
