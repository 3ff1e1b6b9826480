// Writing .bin books for the tests: entries as the file holds them, every
// field highest byte first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The move field for a move in coordinates ("e2e4"), with a promotion
// field (1 knight .. 4 queen).
inline uint16_t encoded(const char* coordinates, int promotion = 0) {
    const int from = (coordinates[1] - '1') * 8 + (coordinates[0] - 'a');
    const int to = (coordinates[3] - '1') * 8 + (coordinates[2] - 'a');
    return uint16_t(promotion << 12 | from << 6 | to);
}

struct WrittenEntry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
    uint32_t learn = 0;
};

inline void put_big_endian(std::string* bytes, uint64_t value, int size) {
    for (int i = size - 1; i >= 0; i--) bytes->push_back(char((value >> (8 * i)) & 0xFF));
}

// The file bytes of the entries, in the order given.
inline std::string book_bytes(const std::vector<WrittenEntry>& entries) {
    std::string bytes;
    for (const WrittenEntry& e : entries) {
        put_big_endian(&bytes, e.key, 8);
        put_big_endian(&bytes, e.move, 2);
        put_big_endian(&bytes, e.weight, 2);
        put_big_endian(&bytes, e.learn, 4);
    }
    return bytes;
}

// The entries sorted by key, entries of one key keeping their order, as
// a book file holds them.
inline std::string sorted_book(std::vector<WrittenEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WrittenEntry& a, const WrittenEntry& b) { return a.key < b.key; });
    return book_bytes(entries);
}
