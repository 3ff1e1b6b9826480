/*
 * Takes lines from a stream and picks words and integers out of zero-terminated text. The two
 * read_int_after functions only find where to start and leave the number to read_int, which moves
 * its caller's pointer only on success. No state is kept between calls.
 */
#include "shell/line.h"

#include <cerrno>
#include <climits>
#include <cstring>

int read_line(char* buffer, std::FILE* stream) {
    int length = 0;
    bool read_any = false;
    int failures = 0;
    for (;;) {
        // getc returns EOF for an error as well as for the end, so a cleared errno tells them
        // apart below.
        errno = 0;
        const int c = std::getc(stream);
        if (c == EOF) {
            if (errno == 0) {
                if (!read_any) return READ_END;
                break;  // a last line without a newline is still a line
            }
            std::printf("error: %s\n", std::strerror(errno));
            std::clearerr(stream);
            if (++failures >= READ_RETRY_LIMIT) return READ_FAILED;
            continue;
        }
        failures = 0;
        read_any = true;
        if (c == '\n') break;
        if (length < LINE_LIMIT) buffer[length++] = char(c);
    }
    buffer[length] = '\0';
    return length;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool first_word_is(const char* line, const char* word) {
    while (is_blank(*line)) line++;
    const size_t length = std::strlen(word);
    // The character after the match must end the word, so "newer" is not taken for "new".
    return std::strncmp(line, word, length) == 0 && (line[length] == '\0' || is_blank(line[length]));
}

bool read_int(const char*& p, int& value) {
    const char* q = p;
    while (is_blank(*q)) q++;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    // A lone sign fails here with p unmoved, since only q has advanced.
    if (*q < '0' || *q > '9') return false;
    long long magnitude = 0;
    // Digits past the range are still consumed but no longer added: 99999999999 stops growing at
    // 9999999999, which long long holds, and becomes INT_MAX.
    for (; *q >= '0' && *q <= '9'; q++)
        if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (*q - '0');
    if (negative)
        value = magnitude > -(long long)INT_MIN ? INT_MIN : int(-magnitude);
    else
        value = magnitude > INT_MAX ? INT_MAX : int(magnitude);
    p = q;
    return true;
}

bool read_int_after_word(const char* line, int& value) {
    const char* p = line;
    while (is_blank(*p)) p++;
    while (*p != '\0' && !is_blank(*p)) p++;
    return read_int(p, value);
}

bool read_int_after_prefix(const char* line, const char* prefix, int& value) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(line, prefix, length) != 0) return false;
    const char* p = line + length;
    // Blanks after the prefix are optional: with prefix "sd", both "sd5" and "sd 5" give 5.
    return read_int(p, value);
}
