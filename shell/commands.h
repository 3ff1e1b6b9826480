// The command handlers. Each receives the whole input line.
#pragma once

// The console and the loop.
void cmd_help(const char* line);
void cmd_quit(const char* line);

// Positions and moves.
void cmd_list(const char* line);
void cmd_undo(const char* line);
void cmd_fen(const char* line);
void cmd_move(const char* line);

// Showing the position and the game.
void cmd_board(const char* line);
void cmd_pgn(const char* line);

// Games and searches.
void cmd_new(const char* line);
void cmd_go(const char* line);
void cmd_test(const char* line);
void cmd_sd(const char* line);
void cmd_both(const char* line);
void cmd_force(const char* line);
void cmd_white(const char* line);
void cmd_black(const char* line);
void cmd_analyze(const char* line);

// The xboard protocol.
void cmd_xboard(const char* line);
void cmd_st(const char* line);
void cmd_time(const char* line);
void cmd_otim(const char* line);
void cmd_level(const char* line);
void cmd_protover(const char* line);
void cmd_post(const char* line);
void cmd_nopost(const char* line);
void cmd_ping(const char* line);
void cmd_result(const char* line);
void cmd_variant(const char* line);
void cmd_accepted(const char* line);
void cmd_rejected(const char* line);
void cmd_move_now(const char* line);
void cmd_nothing(const char* line);
