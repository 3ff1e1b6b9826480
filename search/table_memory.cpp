#include "search/table_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "search/sized_table.h"

namespace {

constexpr int64_t MEGABYTE = 1024 * 1024;
// The share of the physical memory a table may take, in quarters: the rest
// is the system's and the other programs'.
constexpr int64_t TABLE_QUARTERS = 3;
// Above any machine's memory, and within the range of a UCI spin.
constexpr int64_t TABLE_MB_CEILING = int64_t(1) << 30;

}  // namespace

void* map_table_memory(uint64_t bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void release_table_memory(void* memory, uint64_t bytes) {
    if (memory == nullptr) return;
    if (bytes <= uint64_t(RESIDENT_TABLE_MB) * MEGABYTE) {
        munmap(memory, bytes);
        return;
    }
    try {
        std::thread([memory, bytes] { munmap(memory, bytes); }).detach();
    } catch (const std::system_error&) {
        munmap(memory, bytes);  // no thread to be had: the caller waits
    }
}

int64_t physical_memory_mb() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return UNKNOWN_MEMORY_MB;
    return int64_t(pages) * (page_size / 1024) / 1024;
}

int largest_table_for(int64_t memory_mb) {
    const int64_t share = memory_mb / 4 * TABLE_QUARTERS;
    int64_t megabytes = MIN_TABLE_MB;
    while (megabytes * 2 <= share && megabytes * 2 <= TABLE_MB_CEILING) megabytes *= 2;
    return int(megabytes);
}

int largest_table_mb() {
    // Read once: the machine's memory does not change while the program runs.
    static const int largest = largest_table_for(physical_memory_mb());
    return largest;
}
