// The memory under the sized table (search/sized_table.cpp): pages asked
// of the system, which hands them out zeroed as they are first touched, and
// the largest table the machine can hold.
#pragma once

#include <cstdint>

// Tables up to this size are written through when they are made and
// cleared in place: writing them costs little, and their first search then
// runs on pages that are already there. A larger table is not written
// before use: the system clears each page as the search first touches it,
// so that setting or clearing it answers at once (writing 16 GB for the
// first time takes seconds).
constexpr int RESIDENT_TABLE_MB = 256;

// Zeroed memory of bytes, aligned to a page (and so to a bucket); nullptr
// when the system has none to give.
void* map_table_memory(uint64_t bytes);
// Gives memory of map_table_memory back. A large block goes back on a
// thread of its own, since returning gigabytes of touched pages takes
// seconds; the caller never touches it again either way.
void release_table_memory(void* memory, uint64_t bytes);

// The largest table for a machine of memory_mb megabytes: the largest
// power of two of megabytes within three quarters of it, at least
// MIN_TABLE_MB (largest_table_mb in search/sized_table.h is this machine's).
int largest_table_for(int64_t memory_mb);

// The physical memory of the machine in megabytes, as the system reports
// it; UNKNOWN_MEMORY_MB when it reports nothing.
int64_t physical_memory_mb();
constexpr int64_t UNKNOWN_MEMORY_MB = 24576;
