// New games, the variants, and the hand-over of the shared table.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "position/start_positions.h"
#include "shell/game.h"
#include "search/sized_table.h"

namespace {

constexpr int64_t RANDOM_MODULUS = 0x7FFFFFFF;  // the generator's 2^31 - 1

// The calendar time as a generator state. The state must stay in
// 1..2^31 - 2 for the generator to work (0 would make every later key 0),
// and the time in seconds leaves that range in 2038.
int32_t random_state_from_time(int64_t seconds) {
    int64_t state = seconds % RANDOM_MODULUS;
    if (state < 0) state += RANDOM_MODULUS;
    return state == 0 ? 1 : int32_t(state);
}

// The environment variable that makes a UCI session repeatable.
constexpr char REPEATABLE_VARIABLE[] = "OSTREL_REPEATABLE";

// A state of 1..2^31 - 2 from 64 bits, every bit of which counts: the
// finishing steps of SplitMix64 spread a change of any input bit over the
// whole word before it is reduced.
int32_t random_state_from_bits(uint64_t bits) {
    bits ^= bits >> 30;
    bits *= 0xBF58476D1CE4E5B9ULL;
    bits ^= bits >> 27;
    bits *= 0x94D049BB133111EBULL;
    bits ^= bits >> 31;
    return int32_t(1 + bits % uint64_t(RANDOM_MODULUS - 1));
}

}  // namespace

int32_t process_random_state() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t nanoseconds = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
    // The process id goes into the high bits, where the nanoseconds of one
    // day never reach, so that neither part can cancel the other.
    return random_state_from_bits(nanoseconds ^ uint64_t(uint32_t(getpid())) << 48);
}

bool repeatable_session() {
    const char* value = std::getenv(REPEATABLE_VARIABLE);
    return value != nullptr && value[0] != '\0';
}

void seed_session_generator() {
    if (!repeatable_session()) random_state = process_random_state();
}

void choose_variant(const Variant& variant) {
    knightmate = variant.knightmate;
    chess960 = variant.chess960;
    book_enabled = !variant.knightmate && !variant.chess960;
    variant_name = variant.name;
}

const char* variant_in_force() {
    if (knightmate) return "knightmate";
    if (chess960) return "fischerandom";
    return std::strcmp(variant_name, "nocastle") == 0 ? "nocastle" : "normal";
}

Board game_board;
MoveStack game_stack;

void start_new_game(bool load_book) {
    init_keys();
    clear_sized_table();
    game_board.setup_fen(START_FEN);
    if (load_book) book_load(BOOK_FILE);
    random_state = random_state_from_time(int64_t(std::time(nullptr)));
}

int set_up_chess960_start(int number) {
    if (!is_start_number(number)) number = int(next_random() % START_POSITION_COUNT);
    char fen[START_FEN_TEXT_SIZE];
    write_start_fen(number, fen);
    game_board.setup_fen(fen);
    return number;
}

void clear_search_tables() {
    book_count = 0;
    if (!sized_table_on()) clear_slot_table();
    std::memset(game_stack.history_table, 0, sizeof game_stack.history_table);
}

void drop_book() {
    if (book_count == 0) return;
    book_count = 0;
    if (!sized_table_on()) clear_slot_table();
}
