// Syzygy endgame tables through the Fathom library: the folders in use, the settings of their probes, the thread-safe win/draw/loss probe and the root's ranking by distance to zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "modern/table.h"

// Whether this build was linked with Fathom; without it every probe answers nothing.
bool tablebasesAvailable();

// What loading a list of folders found: the table files (win/draw/loss, .rtbw) and the most men of one.
struct TablebaseLoad {
  int tables = 0;
  int largest = 0;
};
// Folders separated as the platform separates paths (':'); empty for none. Loads the tables they hold and
// answers what was found. A list that holds no readable table changes nothing (found.tables 0, false); the
// empty list unloads every table (true).
bool loadTablebases(const std::string& folders, TablebaseLoad& found);
// The names of the table files (win/draw/loss, "KQRvKR.rtbw") in every folder of the list, without the
// suffix; a folder that cannot be read holds none.
std::vector<std::string> tableFileNames(const std::string& folders);
// The folders and the tables in use.
const std::string& tablebaseFolders();
TablebaseLoad tablebasesLoaded();

// The probes' settings (SyzygyProbeDepth, Syzygy50MoveRule, SyzygyProbeLimit).
struct TablebaseSettings {
  int probeDepth = 1;       // least depth of a probe inside the search at the tables' full count of men
  bool fiftyMoveRule = true;  // a win or loss the fifty-move rule turns into a draw counts as a draw
  int probeLimit = 7;       // most men probed; the tables' largest count bounds it too
};
TablebaseSettings& tablebaseSettings();
// The most men a probe may have now: the settings' limit and the largest table; 0 when no table is loaded.
int tablebaseProbeMen();

// Outcome of a position for the side to move, as the tables store it.
enum class TablebaseOutcome : std::int8_t { Loss = -2, BlessedLoss = -1, Draw = 0, CursedWin = 1, Win = 2 };

// The men on the board, and whether either side still holds a castling right at that board ply.
int menOnBoard(const Position& pos);
bool castlingRightsAt(const Position& pos, int boardPly);

// The tables' outcome of the node at boardPly with side to move, ignoring the fifty-move counter; false
// when the tables do not answer (too many men, castling rights, no such table). Safe on several threads.
bool probeOutcome(const Position& pos, std::uint8_t side, int boardPly, TablebaseOutcome& outcome);

// The root's moves ranked by the distance-to-zero tables: only the moves that keep the best outcome stay in
// the list (in their order), and the outcome is answered. False, the list untouched, when the tables do not
// rank the root. Not thread-safe: one call per search, before the threads start.
bool rankRootByTables(const Position& pos, std::uint8_t side, MoveList& root, TablebaseOutcome& outcome);

// What one search probes inside its tree: nodes of at most men men (0: none), those of exactly men only at
// depth or more, each probe after a capture or a pawn move; wins and losses the fifty-move rule spoils
// count as draws when fiftyMoveRule.
struct TablebaseProbeRule {
  int men = 0;
  int depth = 1;
  bool fiftyMoveRule = true;
};
// The rule a search starting now follows.
TablebaseProbeRule tablebaseProbeRule();
// The tables' verdict on a search node at boardPly, depth plies from the horizon, as a score on the
// search's scale and its bound: a win is a lower bound, a loss an upper one, a draw exact. False when the
// rule or the tables leave the node alone.
bool probeSearchNode(const Position& pos, std::uint8_t side, int boardPly, int depth, const TablebaseProbeRule& rule,
                     std::int32_t& score, Bound& bound);
// The score a root the tables ranked reports: a win or a loss on the tables' scale, a draw 0 (a spoilt win
// or loss 1 or -1).
std::int32_t rootTablebaseScore(TablebaseOutcome outcome);
