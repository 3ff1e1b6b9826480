// Opening a book's file without waiting: a path may name a named pipe, a
// device or a directory, and opening or reading those may block for good
// or never end. Only a regular file is opened.
#pragma once

#include <cstdio>

// The regular file at path, open for reading in binary mode; nullptr when
// it cannot be opened or is no regular file, with *reason the text that
// says why ("No such file or directory", "Is a directory", "not a regular
// file"). The open itself never blocks.
std::FILE* open_book_file(const char* path, const char** reason);
