// The global Position: construction, reset, set-up from the mailbox, clearing and the consistency check.
#include "board/board.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Builds every derived field of a position from its mailbox and can later prove that the two still
// agree. Set-up clears those fields, passes each man through addManToSets and then fills the
// tables; the consistency check runs the same function on a scratch record and compares the
// results. Reset and clear leave the derived sets and key at zero, so setupPosition has to follow
// once the mailbox is filled. The initializer at the end of the file runs the whole path on this
// object and must stay below it, since globals of one file are initialized in order of definition.
Position thePosition;

namespace {

constexpr std::int8_t InitialBackRank[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};
constexpr std::int32_t SetupPieceValue[7] = {0, 100, 320, 330, 500, 900, 0};
// No man has kind 0 and kings are not counted by kind, so slots 0 and 6 are free to hold the two
// totals.
constexpr int PieceCountIndex = 0;  // knights, bishops, rooks and queens together
constexpr int MenCountIndex = 6;    // every man but the king

void clearEnPassantEntries(Position& pos) {
  // Zero is a real square (a8), so zeroed entries would claim an en-passant square at every ply.
  for (int p = 0; p < PLY_SLOTS; ++p) {
    pos.epSquareWhite[p] = NO_SQUARE;
    pos.epSquareBlack[p] = NO_SQUARE;
  }
}

// Takes the field by reference so that sizeof covers a whole array and not just a pointer to it.
template <typename T>
void zero(T& field) {
  std::memset(&field, 0, sizeof field);
}

// Fields derived from the placement of the men.
void clearPlacementFields(Position& pos) {
  zero(pos.whiteCount);
  zero(pos.blackCount);
  // Zero also means a8, so a king square counts only while that side's king set is non-empty; the
  // consistency check compares it on that condition.
  pos.whiteKingSquare = 0;
  pos.blackKingSquare = 0;
  pos.whiteMaterial = 0;
  pos.blackMaterial = 0;
  pos.hashKey = 0;
  pos.occupied = pos.occupiedR90 = pos.occupiedA1H8 = pos.occupiedA8H1 = 0;
  pos.whitePieces = pos.blackPieces = pos.emptySquares = 0;
  zero(pos.manSets);
}

// Everything set-up derives from the mailbox, so that set-up may run on any record.
void clearDerivedFields(Position& pos) {
  clearPlacementFields(pos);
  zero(pos.pawnAttacksWhite);
  zero(pos.pawnAttacksBlack);
  zero(pos.knightAttacks);
  zero(pos.kingAttacks);
  zero(pos.rankAttacks);
  zero(pos.fileAttacks);
  zero(pos.diagA8H1Attacks);
  zero(pos.diagA1H8Attacks);
  zero(pos.rays);
  zero(pos.direction);
}

// Adds one man to the derived fields. They must be cleared first and each square added once: a
// second call would count the man twice and cancel its key. The code must not be 0. A black knight
// on b8 (code -2, square 1) has kind 2 and set 2 * (2 - 1) + 1 = 3, BlackKnights.
void addManToSets(Position& pos, int sq, int code) {
  const std::uint8_t side = code > 0 ? White : Black;
  const int kind = code > 0 ? code : -code;
  const int set = manSetIndex(kind, side);
  pos.manSets[set] |= SquareMask[sq];
  std::int8_t* count = countOf(pos, side);
  if (kind == King) {
    kingSquareOf(pos, side) = sq;
  } else {
    count[kind] += 1;
    count[MenCountIndex] += 1;
    // A white queen raises slots 5, 6 and 0 and adds 900; a pawn raises only slots 1 and 6.
    if (kind != Pawn) count[PieceCountIndex] += 1;
    materialOf(pos, side) += SetupPieceValue[kind];
  }
  pos.hashKey ^= ZobristKeys[set][sq];
  pos.occupied |= SquareMask[sq];
  pos.occupiedR90 |= SquareMask[rotR90Bit[sq]];
  pos.occupiedA1H8 |= SquareMask[rotA1H8Bit[sq]];
  pos.occupiedA8H1 |= SquareMask[rotA8H1Bit[sq]];
  piecesOf(pos, side) |= SquareMask[sq];
}

}  // namespace

void resetPosition(Position& pos) {
  std::memset(&pos, 0, sizeof pos);
  for (int file = 0; file < 8; ++file) {
    pos.board[file] = static_cast<std::int8_t>(-InitialBackRank[file]);
    pos.board[8 + file] = -Pawn;
    pos.board[48 + file] = Pawn;
    pos.board[56 + file] = InitialBackRank[file];
  }
  pos.whiteKingSquare = 60;
  pos.blackKingSquare = 4;
  clearEnPassantEntries(pos);
  buildStandardCastlingRules(pos.castling);
  pos.moveCount = 0;
}

void setupPosition(Position& pos) {
  // addManToSets reads SquareMask, so the masks come before the loop.
  buildSquareMasks();
  clearDerivedFields(pos);
  for (int sq = 0; sq < 64; ++sq) {
    if (pos.board[sq] != 0) addManToSets(pos, sq, pos.board[sq]);
  }
  pos.emptySquares = ~pos.occupied;
  buildPositionTables(pos);
  assertPositionConsistent(pos);
}

// castleLost becomes zero, which reads as no right lost, so a caller that loads a position must
// store its own rights afterwards, as loadFen does.
void clearPosition(Position& pos) {
  std::memset(&pos, 0, sizeof pos);
  clearEnPassantEntries(pos);
  buildStandardCastlingRules(pos.castling);
}

void constructPosition(Position& pos) {
  // The move lists and the principal-variation rows start empty; lineMoves[0] is zero.
  for (int p = 0; p < PLY_SLOTS; ++p) {
    pos.moveLists[p].count = pos.moveLists[p].cursor = 0;
    pos.pvTable[p].count = pos.pvTable[p].cursor = 0;
  }
  pos.lineMoves[0] = ScoredMove{0, 0};
  // Comes before setupPosition, whose hash key is built from ZobristKeys.
  initTables();
  resetPosition(pos);
  setupPosition(pos);
}

bool positionIsConsistent(const Position& pos, const char** why) {
  // About a megabyte: never on the stack. One for each thread that checks, since search threads check
  // their own copies at the same time.
  thread_local const std::unique_ptr<Position> scratch = std::make_unique<Position>();
  Position& rebuilt = *scratch;
  // The scratch record still holds the previous check's result. Its attack tables are neither
  // built nor compared.
  clearPlacementFields(rebuilt);
  for (int sq = 0; sq < 64; ++sq) {
    const int code = pos.board[sq];
    // Tested before the man is added: code 7 would give set 12, one past the end of manSets.
    if (code < -King || code > King) {
      *why = "board holds an unknown man code";
      return false;
    }
    if (code != 0) addManToSets(rebuilt, sq, code);
  }
  rebuilt.emptySquares = ~rebuilt.occupied;
  struct Check {
    bool ok;
    const char* what;
  };
  const Check checks[] = {
      {std::memcmp(rebuilt.manSets, pos.manSets, sizeof pos.manSets) == 0, "man sets differ from the board"},
      {rebuilt.whitePieces == pos.whitePieces, "whitePieces differs from the board"},
      {rebuilt.blackPieces == pos.blackPieces, "blackPieces differs from the board"},
      {rebuilt.occupied == pos.occupied, "occupied differs from the board"},
      {rebuilt.occupiedR90 == pos.occupiedR90, "occupiedR90 differs from the board"},
      {rebuilt.occupiedA1H8 == pos.occupiedA1H8, "occupiedA1H8 differs from the board"},
      {rebuilt.occupiedA8H1 == pos.occupiedA8H1, "occupiedA8H1 differs from the board"},
      {rebuilt.emptySquares == pos.emptySquares, "emptySquares is not the complement of occupied"},
      {std::memcmp(rebuilt.whiteCount, pos.whiteCount, sizeof pos.whiteCount) == 0, "whiteCount is wrong"},
      {std::memcmp(rebuilt.blackCount, pos.blackCount, sizeof pos.blackCount) == 0, "blackCount is wrong"},
      {rebuilt.whiteMaterial == pos.whiteMaterial, "whiteMaterial is wrong"},
      {rebuilt.blackMaterial == pos.blackMaterial, "blackMaterial is wrong"},
      {rebuilt.manSets[WhiteKings] == 0 || rebuilt.whiteKingSquare == pos.whiteKingSquare, "whiteKingSquare is wrong"},
      {rebuilt.manSets[BlackKings] == 0 || rebuilt.blackKingSquare == pos.blackKingSquare, "blackKingSquare is wrong"},
      {rebuilt.hashKey == pos.hashKey, "hashKey differs from the placement"},
  };
  for (const Check& check : checks) {
    if (!check.ok) {
      *why = check.what;
      return false;
    }
  }
  *why = "";
  return true;
}

#if !defined(NDEBUG) || defined(TARZO_CONSISTENCY_CHECKS)
void assertPositionConsistent(const Position& pos) {
  const char* why = "";
  if (positionIsConsistent(pos, &why)) return;
  std::fprintf(stderr, "inconsistent position: %s\n", why);
  std::abort();
}
#endif

namespace {
// The position exists, set up at the initial position, before the program entry runs.
const bool positionConstructed = (constructPosition(thePosition), true);
}  // namespace
