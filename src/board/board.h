// The one global Position: encodings, record layout, precomputed tables, set-up, bit scanning and sliding attacks.
#pragma once

#include <cstdint>
#include <string>

#include "board/move.h"

using Bitboard = std::uint64_t;

// Squares: 0 = a8, 7 = h8, 56 = a1, 63 = h1; row = sq / 8 (row 0 is rank 8), file = sq % 8.
constexpr int NO_SQUARE = -1;
inline int rowOf(int sq) { return sq >> 3; }
inline int fileOf(int sq) { return sq & 7; }
// The same file on the rank seen from the other side (e7 for e2): the row's three bits flipped.
constexpr int mirrorSquare(int sq) { return sq ^ 56; }

// Square text: file letter "a".."h" and rank digit "1".."8".
inline char fileLetter(int sq) { return static_cast<char>('a' + fileOf(sq)); }
inline char rankDigit(int sq) { return static_cast<char>('8' - rowOf(sq)); }
// Writes a square's two characters ("e4"), no terminator.
inline void writeSquareText(int sq, char* text) {
  text[0] = fileLetter(sq);
  text[1] = rankDigit(sq);
}
// The square a file letter and a rank digit name, or NO_SQUARE when they name none.
inline int squareFromText(const char* text) {
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return NO_SQUARE;
  return (text[0] - 'a') + 8 * ('8' - text[1]);
}

// The initial position, as FEN.
constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sides: 1 = White, 0 = Black.
constexpr std::uint8_t White = 1;
constexpr std::uint8_t Black = 0;

// Kinds of men; board codes are +kind for White and -kind for Black.
enum Kind : int { NoKind = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };

// Castling-rights bits: a set bit means that right is lost.
constexpr std::uint8_t WhiteShortLost = 1;
constexpr std::uint8_t WhiteLongLost = 2;
constexpr std::uint8_t BlackShortLost = 4;
constexpr std::uint8_t BlackLongLost = 8;

// Letters of the kinds 1..6, White's in upper case and Black's in lower case, as FEN writes them.
constexpr const char* KindLetters = " PNBRQK";

// Per-ply arrays hold plies 0..59; the search stops at MAX_PLY.
constexpr int PLY_SLOTS = 60;
constexpr int MAX_PLY = 59;
// The game position is searched and its moves looked up at the root ply.
constexpr int RootPly = 1;
// Game history: room for a long game (1000+ plies) plus the deepest search line.
constexpr int HISTORY_SIZE = 1200;
constexpr int MAX_GAME_MOVES = HISTORY_SIZE - PLY_SLOTS - 1;
constexpr int LINE_MOVES_SIZE = 301;

// Index of a man set and of its Zobrist key table: 0 White pawn, 1 Black pawn, ... 11 Black king.
enum ManSet : int {
  WhitePawns, BlackPawns, WhiteKnights, BlackKnights, WhiteBishops, BlackBishops,
  WhiteRooks, BlackRooks, WhiteQueens, BlackQueens, WhiteKings, BlackKings
};
inline int manSetIndex(int kind, std::uint8_t side) { return 2 * (kind - 1) + (side ? 0 : 1); }

// The state of the game position a game move was made from that the move itself does not carry: what
// take-back restores, and what the game's repetition claim compares besides the castling history.
struct GameRecord {
  std::uint64_t key;           // placement key
  std::int32_t fiftyCount;     // half-move clock
  std::int32_t epSquareWhite;  // en-passant entries of ply 1
  std::int32_t epSquareBlack;
  std::uint8_t mover;          // side that made the move: the side to move there
};

// The steps between neighbouring squares of a line, in the order of Position::rays.
constexpr int RaySteps[8] = {1, 7, 8, 9, -1, -7, -8, -9};

// Castling, one rule each per side and wing, shared by the FEN reader and writer, the generator, the
// stored-move validator and make: its X-FEN letter, its rights bit, the king's and the rook's squares before
// and after, the square the move word names (the king's arrival, or in Chess960 the rook's home: king takes
// own rook), the squares that must be empty besides the two men's own and those the king crosses or lands on,
// which must not be attacked. Indexed by side, short before long. Standard chess: the king on e, the rooks
// in the corners, b1 and b8 empty but maybe attacked.
struct CastleRule {
  std::uint8_t side;
  char letter;
  std::uint8_t lostBit;
  int kingFrom;
  int kingTo;
  int rookHome;
  int rookTo;
  int moveTo;
  Bitboard mustBeEmpty;
  Bitboard mustBeSafe;
};
constexpr Bitboard squareBit(int sq) { return Bitboard{1} << sq; }
// The rules of a position, with what make reads from them: the rights bits lost by a man of each kind
// leaving (or a rook being taken on) each square, by colour; a king loses both of its side's.
struct CastlingRules {
  CastleRule rules[2][2];
  std::uint8_t departureLoss[2][King + 1][64];
  bool chess960;  // rooks on any file, castling named king takes own rook
};
// Back-rank files of the standard array's king and rooks (short rook first).
constexpr int StandardKingFile = 4;
constexpr int StandardRookFiles[2] = {7, 0};
struct KillerPair {
  Move move1;
  std::int32_t hits1;
  Move move2;
  std::int32_t hits2;
};

struct Position {
  std::int32_t moveCount;                    // moves in moveHistory: game plus current search line
  ScoredMove moveHistory[HISTORY_SIZE];      // moves made so far, oldest first
  std::int32_t castleHistory[HISTORY_SIZE];  // castleLost[1] saved before each move
  std::int32_t fiftyCount;                   // half-moves since the last pawn move or capture
  std::int32_t fiftySaved[PLY_SLOTS];        // fiftyCount before the move made at ply p
  std::uint64_t hashKey;                     // Zobrist key of the placement only
  std::uint64_t keyHistory[HISTORY_SIZE];    // key after each made move
  std::uint8_t castleLost[PLY_SLOTS];        // lost castling rights at ply p
  std::int8_t whiteCount[7];                 // [0] pieces, [1..5] by kind, [6] all men but the king
  std::int8_t blackCount[7];
  std::int32_t whiteKingSquare;
  std::int32_t blackKingSquare;
  std::int32_t whiteMaterial;                // pawns and pieces, king excluded
  std::int32_t blackMaterial;
  std::int32_t epSquareWhite[PLY_SLOTS];     // square passed by a White double step made at ply p-1, else -1
  std::int32_t epSquareBlack[PLY_SLOTS];     // same for Black
  std::int8_t board[64];                     // mailbox of man codes
  Bitboard occupied;
  Bitboard occupiedR90;                      // files as bytes
  Bitboard occupiedA1H8;                     // a1-h8 diagonals as runs of bits
  Bitboard occupiedA8H1;                     // a8-h1 diagonals as runs of bits
  Bitboard whitePieces;
  Bitboard blackPieces;
  Bitboard emptySquares;
  Bitboard manSets[12];                      // indexed by ManSet: White and Black alternating by kind
  Bitboard pawnAttacksWhite[64];
  Bitboard pawnAttacksBlack[64];
  Bitboard knightAttacks[64];
  Bitboard kingAttacks[64];
  // Sliding attacks by square and by the occupancy of the line's inner squares (its ends never stop a
  // slider before it reaches them): 64 entries a square instead of 256 keep the tables in the cache.
  Bitboard rankAttacks[64][64];
  Bitboard fileAttacks[64][64];
  Bitboard diagA8H1Attacks[64][64];
  Bitboard diagA1H8Attacks[64][64];
  Bitboard rays[8][64];                      // by direction, in the order of RaySteps
  std::int32_t bookMissCount;
  std::int32_t direction[64][64];            // step between squares on one line, else 0
  MoveList moveLists[PLY_SLOTS];             // one list per ply; [RootPly] is the root list
  MoveList pvTable[PLY_SLOTS];               // triangular principal variation, indexed by absolute ply
  ScoredMove lineMoves[LINE_MOVES_SIZE];     // [p] = move that led to ply p
  ScoredMove hashMoves[PLY_SLOTS];           // move of the last table hit per ply
  bool inCheckAt[PLY_SLOTS];
  KillerPair killers[PLY_SLOTS];
  GameRecord gameRecords[HISTORY_SIZE];      // [i]: the position before game move i (written by makeGameMove only)
  CastlingRules castling;                    // set with the position, the same for the whole game
};

// The one position of the process; constructed before main runs.
extern Position thePosition;

// Colour-indexed views of the per-colour members.
inline Bitboard& piecesOf(Position& p, std::uint8_t side) { return side ? p.whitePieces : p.blackPieces; }
inline Bitboard piecesOf(const Position& p, std::uint8_t side) { return side ? p.whitePieces : p.blackPieces; }
inline std::int8_t* countOf(Position& p, std::uint8_t side) { return side ? p.whiteCount : p.blackCount; }
inline std::int32_t& materialOf(Position& p, std::uint8_t side) { return side ? p.whiteMaterial : p.blackMaterial; }
inline std::int32_t& kingSquareOf(Position& p, std::uint8_t side) { return side ? p.whiteKingSquare : p.blackKingSquare; }
inline std::int32_t kingSquareOf(const Position& p, std::uint8_t side) { return side ? p.whiteKingSquare : p.blackKingSquare; }
inline std::int32_t* epSquaresOf(Position& p, std::uint8_t side) { return side ? p.epSquareWhite : p.epSquareBlack; }

// Constant rotation maps and diagonal geometry.
extern const std::int32_t rotR90Bit[64];
extern const std::int32_t rotR90Square[64];
extern const std::int32_t rotA8H1Bit[64];
extern const std::int32_t rotA8H1Square[64];
extern const std::int32_t rotA1H8Bit[64];
extern const std::int32_t rotA1H8Square[64];
extern const std::int32_t diagA8H1Length[64];
extern const std::int32_t diagA8H1Index[64];
extern const std::int32_t diagA8H1Shift[64];
extern const std::int32_t diagA1H8Length[64];
extern const std::int32_t diagA1H8Index[64];
extern const std::int32_t diagA1H8Shift[64];
extern const std::int32_t diagA8H1InnerShift[64];  // where a diagonal's inner squares start in the rotated set
extern const std::int32_t diagA1H8InnerShift[64];
extern const std::uint32_t RandomSeeds[55];
extern const std::int32_t MirrorSquare[64];

// Tables outside the Position.
extern Bitboard SquareMask[64];
extern std::uint8_t HighBit16[65536];
extern std::uint64_t ZobristKeys[12][64];

// Start-up tables, keys and key generator.
void initTables();
std::uint32_t nextRandom32();
std::uint64_t nextRandom64();

// Construction, reset and set-up of the record.
void constructPosition(Position& pos);
void resetPosition(Position& pos);
void setupPosition(Position& pos);
// Clears every field, en-passant entries to -1: the state editing and loading start from.
void clearPosition(Position& pos);

// Recomputes every derived field from the mailbox and compares; false with a reason on mismatch.
bool positionIsConsistent(const Position& pos, const char** why);
// Builds without NDEBUG (and sanitizer builds) stop at the first set-up, make or unmake that leaves the
// derived fields wrong.
#if !defined(NDEBUG) || defined(TARZO_CONSISTENCY_CHECKS)
void assertPositionConsistent(const Position& pos);
#else
inline void assertPositionConsistent(const Position&) {}
#endif

// Reads a six-field FEN into pos and sets the side to move; on failure pos and the side are untouched.
bool loadFen(Position& pos, const char* fen, std::uint8_t& side, const char** error);
// True when the FEN's placement and side to move read well but no king of either colour stands on the
// board (an empty board, as some interfaces send to idle an engine); side is then the FEN's side to move.
bool fenHoldsNoKing(const char* fen, std::uint8_t& side);
// Builds the rules for kings and castling rooks on these files of their home ranks, by side ([Black],
// [White]) and wing (short, long).
void buildCastlingRules(CastlingRules& rules, const int kingFile[2], const int rookFile[2][2], bool chess960);
void buildStandardCastlingRules(CastlingRules& rules);
// The files the rules were built from, and whether they are the standard array's.
void castlingFilesOf(const CastlingRules& rules, int kingFile[2], int rookFile[2][2]);
bool castlingFilesAreStandard(const int kingFile[2], const int rookFile[2][2]);
// Chess960 chosen for the positions read from now on (UCI_Chess960, xboard's variant, the console's word):
// then a FEN's KQkq name the outermost rooks on either side of the king wherever the king stands (X-FEN);
// otherwise they keep standard chess's meaning, and only file letters (Shredder-FEN) set up Chess960.
void chooseChess960(bool chosen);
bool chess960Chosen();
// The position's rules after the choice changed: Chess960 as chosen, or where the men stand off the
// standard array's files.
void applyChess960Choice(Position& pos);
// Chess960 start positions: the FEN (X-FEN, KQkq) of number 0 to 959 in the standard numbering
// (Scharnagl's; 518 is the standard array).
constexpr int Chess960Positions = 960;
std::string chess960StartFen(int number);
// The rules in the order FEN writes their letters: KQkq.
inline const CastleRule& castleRuleInFenOrder(const CastlingRules& rules, int index) {
  return rules.rules[index < 2 ? White : Black][index & 1];
}
// A right counts only while its bit is kept and its king and rook are at home.
inline bool castlingRightHeld(const CastleRule& rule, const std::int8_t board[64], std::uint8_t lost) {
  const int sign = rule.side == White ? 1 : -1;
  return (lost & rule.lostBit) == 0 && board[rule.kingFrom] == sign * King && board[rule.rookHome] == sign * Rook;
}
// The rule of a castling move word by its squares: the short one when it goes toward the h-file.
inline const CastleRule& castleRuleOfMove(const CastlingRules& rules, std::uint8_t side, int from, int to) {
  return rules.rules[side ? White : Black][to > from ? 0 : 1];
}
// The FEN letter of a man code (+kind White, -kind Black); 0 for an empty square.
char letterOfMan(int code);
// The side that made the first recorded move: moves alternate back from the side to move.
inline std::uint8_t firstMoverOf(const Position& pos, std::uint8_t side) {
  return pos.moveCount % 2 == 0 ? side : static_cast<std::uint8_t>(side ^ 1);
}
// The full-move number of the recorded move of that index (0 is the first), as FEN counts them.
inline int moveNumberOf(int index, std::uint8_t firstMover) { return 1 + (index + (firstMover == Black ? 1 : 0)) / 2; }
// The six-field FEN of the game position with side to move; the move number counts the moves
// recorded since the game or the set-up position began.
std::string fenOf(const Position& pos, std::uint8_t side);

// The rules every set-up position meets, whether read from a FEN, edited or loaded from a file: exactly
// one king of each colour, no pawn on the first or last rank, and the side to move cannot take the enemy
// king (checked on the mailbox alone); false with the reason otherwise.
bool placementIsPlayable(const std::int8_t board[64], std::uint8_t side, const char** error);

// Highest set bit of a non-zero value: what HighBit16 holds for a 16-bit chunk. Written as an exclusive-or
// with the leading-zero count, which the compiler folds into the bare bit-scan instruction.
inline std::int32_t highestBit(std::uint32_t value) { return 31 ^ __builtin_clz(value); }
inline std::int32_t highestSquare(Bitboard set) { return 63 ^ __builtin_clzll(set); }

// Bit scanning: visits 32..47, 48..63, 0..15, 16..31, highest first within each block. Swapping the
// two 16-bit blocks of each 32-bit half stacks the blocks in that order from the top, so one bit scan
// of the whole word finds the square (flipping bit 4 undoes the swap): no branch and no table read.
inline Bitboard inScanOrder(Bitboard set) {
  constexpr Bitboard LowBlocks = 0x0000FFFF0000FFFFULL;
  return ((set & LowBlocks) << 16) | ((set >> 16) & LowBlocks);
}
inline std::int32_t findBit(Bitboard set) { return highestSquare(inScanOrder(set)) ^ 16; }

// A walk over a whole set in findBit's order keeps the set swapped and takes squares off its top,
// so each step is one scan and one bit flip: for (Bitboard w = inScanOrder(set); w;) use(takeNextSquare(w)).
inline std::int32_t takeNextSquare(Bitboard& scanOrdered) {
  const int bit = highestSquare(scanOrdered);
  scanOrdered ^= Bitboard{1} << bit;
  return bit ^ 16;
}

// Sliding attacks over the rotated occupancy sets; the first man met on every ray is included. Each
// line's inner six squares index its table; bits of the next line beyond a short diagonal only select
// copies of the same entry.
constexpr Bitboard InnerSquares = 63;
inline Bitboard rookAttacks(const Position& pos, int sq) {
  const unsigned rankInner = static_cast<unsigned>(pos.occupied >> (8 * rowOf(sq) + 1)) & InnerSquares;
  const unsigned fileInner = static_cast<unsigned>(pos.occupiedR90 >> (8 * (7 - fileOf(sq)) + 1)) & InnerSquares;
  return pos.rankAttacks[sq][rankInner] | pos.fileAttacks[sq][fileInner];
}
inline Bitboard bishopAttacks(const Position& pos, int sq) {
  const unsigned a = static_cast<unsigned>(pos.occupiedA8H1 >> diagA8H1InnerShift[sq]) & InnerSquares;
  const unsigned b = static_cast<unsigned>(pos.occupiedA1H8 >> diagA1H8InnerShift[sq]) & InnerSquares;
  return pos.diagA8H1Attacks[sq][a] | pos.diagA1H8Attacks[sq][b];
}
inline Bitboard queenAttacks(const Position& pos, int sq) { return rookAttacks(pos, sq) | bishopAttacks(pos, sq); }

// Set-up helpers: the masks (first step of every set-up) and the tables inside the record (its last step).
void buildSquareMasks();
void buildPositionTables(Position& pos);
