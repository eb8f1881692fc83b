// Move text parsing: coordinate form and standard algebraic notation against generated, legal moves.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend_fixture.h"
#include "makeunmake/makeunmake.h"
#include "notation/movetext.h"
#include "board/move.h"

namespace {

using frontend_test::FrontEndTest;
using frontend_test::readJournal;

constexpr const char* CastleWhite = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* CastleBlack = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
constexpr const char* AfterE4E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
constexpr const char* AfterE4F5 = "rnbqkbnr/ppppp1pp/8/5p2/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
constexpr const char* KnightsB1F3 = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
constexpr const char* KnightsB1B3 = "4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1";
constexpr const char* PawnAndBishop = "4k3/8/8/8/8/2n5/1P6/4KB2 w - - 0 1";
constexpr const char* Promotion = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";
constexpr const char* PinnedKnight = "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1";
// Chess960 (the file letters say so): kings on c1 and e8, rooks on b and g behind pawns.
constexpr const char* Fischer = "1r2k1r1/1p4p1/8/8/8/8/1P4P1/1RK3R1 w GBgb - 0 1";
constexpr const char* FischerBlack = "1r2k1r1/1p4p1/8/8/8/8/1P4P1/1RK3R1 b GBgb - 0 1";

// Squares count from a8 = 0 to h1 = 63; "e1" gives 4 + 8 * 7 = 60. Two characters are read without
// a check, so the empty from and to of refused cases must not be passed in.
int square(const char* name) { return (name[0] - 'a') + 8 * ('8' - name[1]); }

// The parts of the position compared around a parse: men, hash key and the two counters. A trial
// move that was not taken back completely would show in one of them. Other fields of the position
// are not covered.
struct BoardSnapshot {
  std::int8_t board[64];
  std::uint64_t key;
  std::int32_t moveCount;
  std::int32_t fiftyCount;

  static BoardSnapshot take() {
    BoardSnapshot s{};
    std::memcpy(s.board, thePosition.board, sizeof s.board);
    s.key = thePosition.hashKey;
    s.moveCount = thePosition.moveCount;
    s.fiftyCount = thePosition.fiftyCount;
    return s;
  }
  bool sameAsNow() const {
    return std::memcmp(board, thePosition.board, sizeof board) == 0 && key == thePosition.hashKey &&
           moveCount == thePosition.moveCount && fiftyCount == thePosition.fiftyCount;
  }
};

// An accepted text gives from, to and the moving kind; a refused one leaves exactly this journal text.
struct AlgebraicCase {
  const char* fen;
  const char* text;
  bool accepted;
  // from, to and piece are read only for accepted cases; refused ones fill them with "" and 0.
  const char* from;
  const char* to;
  // The kind without colour: Black's castling also expects King, although the board stores Black
  // men as negative values.
  int piece;
  const char* journal;
};

const AlgebraicCase AlgebraicCases[] = {
    {StartFen, "Nf3", true, "g1", "f3", Knight, ""},
    {StartFen, "nf3", true, "g1", "f3", Knight, ""},
    {StartFen, "Ngf3", true, "g1", "f3", Knight, ""},
    {StartFen, "Ng1f3", true, "g1", "f3", Knight, ""},
    {StartFen, "e4", true, "e2", "e4", Pawn, ""},
    {StartFen, "Nd2", false, "", "", 0, "Illegal move: Nd2\n\n"},
    {StartFen, "e5", false, "", "", 0, "Illegal move: e5\n\n"},
    {StartFen, "N*d2", false, "", "", 0, "Illegal move (unrecognizable): N*d2\n\n"},
    {StartFen, "Nzd2", false, "", "", 0, "Illegal move (unrecognizable): Nzd2\n\n"},
    {StartFen, "Nd", false, "", "", 0, "Illegal move: Nd\n\n"},
    {StartFen, "Ngx", false, "", "", 0, "Illegal move: Ngx\n\n"},
    // The coordinate form is taken on trust: no generation, no legality test, no journal line.
    {StartFen, "e2e5", true, "e2", "e5", Pawn, ""},
    {StartFen, "e7e5", false, "", "", 0, ""},
    {StartFen, "", false, "", "", 0, ""},
    {CastleWhite, "O-O", true, "e1", "g1", King, ""},
    {CastleWhite, "0-0", true, "e1", "g1", King, ""},
    {CastleWhite, "o-o", true, "e1", "g1", King, ""},
    {CastleWhite, "O-O+", true, "e1", "g1", King, ""},
    {CastleWhite, "O-O-O", true, "e1", "c1", King, ""},
    {CastleWhite, "O-O-O+", true, "e1", "c1", King, ""},
    {CastleWhite, "0-0-0", true, "e1", "c1", King, ""},
    {CastleBlack, "O-O", true, "e8", "g8", King, ""},
    {CastleBlack, "o-o-o", true, "e8", "c8", King, ""},
    {AfterE4E5, "Qh5", true, "d1", "h5", Queen, ""},
    {AfterE4E5, "Qh5+", false, "", "", 0, "Illegal move: Qh5+\n\n"},
    {AfterE4E5, "Qh5#", true, "d1", "h5", Queen, ""},
    {AfterE4F5, "Qh5+", true, "d1", "h5", Queen, ""},
    {KnightsB1F3, "Nd2", false, "", "", 0, "Illegal move (ambiguous): Nd2\n\n"},
    {KnightsB1F3, "Nbd2", true, "b1", "d2", Knight, ""},
    {KnightsB1F3, "Nfd2", true, "f3", "d2", Knight, ""},
    {KnightsB1B3, "N1d2", true, "b1", "d2", Knight, ""},
    {KnightsB1B3, "N3d2", true, "b3", "d2", Knight, ""},
    {KnightsB1B3, "Nbd2", false, "", "", 0, "Illegal move (ambiguous): Nbd2\n\n"},
    {PawnAndBishop, "bxc3", true, "b2", "c3", Pawn, ""},
    {PawnAndBishop, "bb5", true, "f1", "b5", Bishop, ""},
    {PawnAndBishop, "Bb5", true, "f1", "b5", Bishop, ""},
    {PawnAndBishop, "b4", true, "b2", "b4", Pawn, ""},
    {PawnAndBishop, "bxb3", false, "", "", 0, "Illegal move: bxb3\n\n"},
    {Promotion, "e8", true, "e7", "e8", Pawn, ""},
    {Promotion, "e8=Q", true, "e7", "e8", Pawn, ""},
    {Promotion, "e8=q", true, "e7", "e8", Pawn, ""},
    {Promotion, "e8=N", true, "e7", "e8", Pawn, ""},
    {Promotion, "e8=K", false, "", "", 0, "Illegal move: e8=K\n\n"},
    {Promotion, "e8=P", false, "", "", 0, "Illegal move: e8=P\n\n"},
    {Promotion, "e8=Z", false, "", "", 0, "Illegal move: e8=Z\n\n"},
    {Promotion, "e8=", false, "", "", 0, "Illegal move: e8=\n\n"},
    {PinnedKnight, "Nf4", false, "", "", 0, "Illegal move: Nf4\n\n"},
    {PinnedKnight, "Kd1", true, "e1", "d1", King, ""},
    // Chess960: O-O and O-O-O are the king taking its own rook; that move has no other name.
    {Fischer, "O-O", true, "c1", "g1", King, ""},
    {Fischer, "0-0-0", true, "c1", "b1", King, ""},
    {FischerBlack, "O-O", true, "e8", "g8", King, ""},
    {FischerBlack, "O-O-O+", true, "e8", "b8", King, ""},
    {Fischer, "Kg1", false, "", "", 0, "Illegal move: Kg1\n\n"},
    {Fischer, "Kd1", true, "c1", "d1", King, ""},
};

class AlgebraicParserTest : public FrontEndTest {};

TEST_F(AlgebraicParserTest, TextsGiveTheOneLegalMatchOrTheJournalledReason) {
  for (const AlgebraicCase& c : AlgebraicCases) {
    SCOPED_TRACE(std::string(c.fen) + " : " + c.text);
    setPosition(c.fen);
    // Cleared after the position is set, so the text compared below comes from the parser alone.
    frontend_test::clearJournal();
    const BoardSnapshot before = BoardSnapshot::take();
    // A filler that no case expects. If it is still in result.move after a refusal, the parser
    // wrote no move there.
    const ScoredMove untouched{0xDEADBEEF, 77};
    ScoredMove result = untouched;
    const bool accepted = parseAlgebraicMove(thePosition, c.text, RootPly, game.sideToMove, result);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_TRUE(before.sameAsNow()) << "the parser changed the position";
    EXPECT_EQ(readJournal(), c.journal);
    if (!c.accepted) {
      // The loop must move on here, because the squares of a refused case are empty strings.
      EXPECT_EQ(result.move, untouched.move) << "result written on failure";
      continue;
    }
    EXPECT_EQ(moveFrom(result.move), square(c.from));
    EXPECT_EQ(moveTo(result.move), square(c.to));
    EXPECT_EQ(movePiece(result.move), c.piece);
  }
}

// The case table checks only the squares and the moving pawn, which are the same for every
// promotion on e8. The piece chosen is therefore compared here; no suffix means a queen, and a
// small letter such as "=r" is accepted.
TEST_F(AlgebraicParserTest, PromotionBecomesThePieceTheTextNames) {
  struct Case {
    const char* text;
    int kind;
  };
  for (const Case& c : {Case{"e8", Queen}, Case{"e8=Q", Queen}, Case{"e8=N", Knight}, Case{"e8=B", Bishop},
                        Case{"e8=r", Rook}}) {
    SCOPED_TRACE(c.text);
    setPosition(Promotion);
    ScoredMove result{0, 0};
    ASSERT_TRUE(parseAlgebraicMove(thePosition, c.text, RootPly, game.sideToMove, result));
    EXPECT_EQ(movePromotion(result.move), c.kind);
  }
}

TEST_F(AlgebraicParserTest, KingCaptureIsNeverMade) {
  // Not a reachable position (the FEN reader refuses it): White to move with the Black king en prise
  // on the rook's file, as an editor or an untested coordinate move can leave it.
  clearPosition(thePosition);
  // The men are written straight to the board, between clearPosition and setupPosition. Keep that
  // order, since the set-up has to see the finished placement.
  thePosition.board[square("e8")] = -King;
  thePosition.board[square("e1")] = Rook;
  thePosition.board[square("f1")] = King;
  setupPosition(thePosition);
  // The e-file is open from e1 to e8, so the rook does reach the king. The capture must be refused
  // both with and without the "x".
  for (const char* text : {"Rxe8", "Re8"}) {
    SCOPED_TRACE(text);
    frontend_test::clearJournal();
    const BoardSnapshot before = BoardSnapshot::take();
    ScoredMove result{};
    EXPECT_FALSE(parseAlgebraicMove(thePosition, text, RootPly, White, result));
    EXPECT_TRUE(before.sameAsNow());
    EXPECT_EQ(readJournal(), std::string("Illegal move: ") + text + "\n\n");
  }
  ScoredMove result{};
  // The control case: the same rook on the same file may stop at e7, so the refusals above are due
  // to the king capture and not to the unusual position.
  EXPECT_TRUE(parseAlgebraicMove(thePosition, "Re7", RootPly, White, result));
}

TEST_F(AlgebraicParserTest, SpecialMarksComeFromTheGeneratedMove) {
  ScoredMove result{};
  setPosition(CastleWhite);
  ASSERT_TRUE(parseAlgebraicMove(thePosition, "0-0-0", RootPly, game.sideToMove, result));
  // Origin and destination alone would not show this mark. It has to be in the move word, as do
  // the promotion and captured piece checked below.
  EXPECT_TRUE(moveIsCastle(result.move));

  setPosition(Promotion);
  ASSERT_TRUE(parseAlgebraicMove(thePosition, "e8", RootPly, game.sideToMove, result));
  EXPECT_EQ(movePromotion(result.move), Queen);

  setPosition(PawnAndBishop);
  ASSERT_TRUE(parseAlgebraicMove(thePosition, "bxc3", RootPly, game.sideToMove, result));
  EXPECT_EQ(moveCaptured(result.move), Knight);
}

TEST_F(AlgebraicParserTest, EnPassantIsFoundAtTheGivenPly) {
  // After Black's d7d5 is played as a game move, the capture on d6 is open at ply 1.
  setPosition("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
  ScoredMove push{};
  ASSERT_TRUE(parseAlgebraicMove(thePosition, "d5", RootPly, Black, push));
  // Parsing d5 only finds the move and leaves the position alone. It must be played before "exd6"
  // can match, because d6 is empty and the capture exists only as a reply to the double step.
  makeGameMove(thePosition, push, Black);
  ScoredMove capture{};
  ASSERT_TRUE(parseAlgebraicMove(thePosition, "exd6", RootPly, White, capture));
  EXPECT_TRUE(moveIsEnPassant(capture.move));
  EXPECT_EQ(moveTo(capture.move), square("d6"));
}

// captured and promotion hold kinds without colour, with 0 for none. Unlike the algebraic cases,
// an accepted case here fixes the complete move word.
struct CoordinateCase {
  const char* fen;
  const char* text;
  bool accepted;
  const char* from;
  const char* to;
  int piece;
  int captured;
  int promotion;
};

// From b2 the pawn can promote by pushing to b1 or by taking the knight on c1. "b2c1n" thus has
// Knight as both captured and promotion.
constexpr const char* BlackPromotion = "4k3/8/8/8/8/8/1p6/2N1K3 b - - 0 1";

// "Quit" has the length of a move, so length alone cannot decide. Promotion letters must be small
// here: "e7e8N" is refused, while the algebraic form takes "e8=N" and "e8=n" style letters in
// either case.
const CoordinateCase CoordinateCases[] = {
    {StartFen, "e2e4", true, "e2", "e4", Pawn, 0, 0},
    {StartFen, "e2e5", true, "e2", "e5", Pawn, 0, 0},     // no generation on this path
    {StartFen, "e7e5", false, "", "", 0, 0, 0},           // a Black man on the origin
    {StartFen, "e1e2", false, "", "", 0, 0, 0},           // an own man on the destination
    {StartFen, "e3e4", false, "", "", 0, 0, 0},           // an empty origin
    {StartFen, "Quit", false, "", "", 0, 0, 0},
    {StartFen, "e2e", false, "", "", 0, 0, 0},
    {StartFen, "e2", false, "", "", 0, 0, 0},
    {StartFen, "e", false, "", "", 0, 0, 0},
    {StartFen, "", false, "", "", 0, 0, 0},
    {StartFen, "g1f3q", false, "", "", 0, 0, 0},          // a promotion letter on a move that does not promote
    {StartFen, "e2e4xyz", false, "", "", 0, 0, 0},        // nothing may follow a move
    {PawnAndBishop, "b2c3", true, "b2", "c3", Pawn, Knight, 0},
    {CastleBlack, "e8g8", true, "e8", "g8", King, 0, 0},
    {CastleBlack, "a1a2", false, "", "", 0, 0, 0},
    {Promotion, "e7e8", true, "e7", "e8", Pawn, 0, Queen},  // no letter: a queen
    {Promotion, "e7e8q", true, "e7", "e8", Pawn, 0, Queen},
    {Promotion, "e7e8r", true, "e7", "e8", Pawn, 0, Rook},
    {Promotion, "e7e8b", true, "e7", "e8", Pawn, 0, Bishop},
    {Promotion, "e7e8n", true, "e7", "e8", Pawn, 0, Knight},
    {Promotion, "e7e8k", false, "", "", 0, 0, 0},
    {Promotion, "e7e8p", false, "", "", 0, 0, 0},
    {Promotion, "e7e8N", false, "", "", 0, 0, 0},
    {Promotion, "e7e8x", false, "", "", 0, 0, 0},
    {Promotion, "e7e8nn", false, "", "", 0, 0, 0},
    {BlackPromotion, "b2c1n", true, "b2", "c1", Pawn, Knight, Knight},
    {BlackPromotion, "b2b1", true, "b2", "b1", Pawn, 0, Queen},
};

class CoordinateParserTest : public FrontEndTest {};

TEST_F(CoordinateParserTest, OriginMustHoldAnOwnManDestinationMustNotAndOnlyAPromotionTakesALetter) {
  for (const CoordinateCase& c : CoordinateCases) {
    SCOPED_TRACE(std::string(c.fen) + " : " + c.text);
    setPosition(c.fen);
    frontend_test::clearJournal();
    // The text sits at the very end of its own buffer, so a read past the terminator is caught by ASan.
    const std::size_t length = std::strlen(c.text);
    // The buffer holds the text and its terminator, nothing more: "e2e" gets 4 bytes, so looking
    // for a fifth character at index 4 would already be outside it.
    char* exact = new char[length + 1];
    std::memcpy(exact, c.text, length + 1);
    ScoredMove result{0xDEADBEEF, 77};
    const bool accepted = parseCoordinateMove(thePosition, exact, RootPly, game.sideToMove, result);
    delete[] exact;
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(readJournal(), "") << "the coordinate parser reports nothing itself";
    if (!c.accepted) {
      EXPECT_EQ(result.move, 0xDEADBEEFu);
      continue;
    }
    // The castle and en passant arguments are false in every case, so "e8g8" is expected without
    // the castle mark that the algebraic parser gives for "0-0-0".
    EXPECT_EQ(result.move, encodeMove(square(c.from), square(c.to), c.piece, c.captured, false, false, c.promotion));
    // The filler score 77 must have been replaced, not just the move.
    EXPECT_EQ(result.score, 0);
  }
}

// In Chess960 the coordinate form of castling is the king taking its own rook; standard chess never
// takes an own man, and Chess960's king may not take a rook but its castling one by any other way.
TEST_F(CoordinateParserTest, Chess960CastlingIsTheKingOntoItsOwnRook) {
  struct Case {
    const char* fen;
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {Fischer, "c1g1", true}, {Fischer, "c1b1", true}, {FischerBlack, "e8g8", true},
      {CastleWhite, "e1h1", false}, {CastleWhite, "e1g1", true},
  };
  for (const Case& c : cases) {
    setPosition(c.fen);
    ScoredMove result{0xDEADBEEF, 77};
    EXPECT_EQ(parseCoordinateMove(thePosition, c.text, RootPly, game.sideToMove, result), c.accepted) << c.fen << " " << c.text;
    if (!c.accepted) continue;
    EXPECT_TRUE(moveIsCastle(result.move) || !thePosition.castling.chess960) << c.text;
    EXPECT_EQ(moveCaptured(result.move), NoKind) << c.text;
    ScoredMove legal{0, 0};
    EXPECT_EQ(findLegalMove(thePosition, RootPly, game.sideToMove, result.move, legal), MoveLookup::Legal) << c.text;
  }
}

// Which words the driver hands to the algebraic parser: the shapes a person types, nothing looser.
TEST(AlgebraicShapeTest, OnlyStandardAlgebraicShapesCount) {
  // No position is passed in, so only the shape of the word counts; whether such a move exists is
  // left to the parser.
  for (const char* text : {"Nf3", "exd5", "e4", "e8=Q", "e8=N", "bxa8=Q+", "O-O", "O-O-O", "0-0", "0-0-0", "o-o",
                           "O-O+", "O-O-O#", "Nbd7", "R1a3", "Qh4e1", "Qh4xe1", "Kxe2", "Nf3+", "Qh4#", "Bb5"}) {
    EXPECT_TRUE(isAlgebraicMoveText(text)) << text;
  }
  // Coordinates keep their own parser; commands and loose words are never read as algebraic moves.
  for (const char* text : {"e2e4", "e7e8q", "e1g1", "help", "board", "d", "b", "hint", "xyzzy", "Quit", "e",
                           "", "+", "N", "Nf", "Nf9", "Nxf", "Pe4", "nf3", "ed5", "exd", "e8Q", "e8=K", "e8=",
                           "Nbd7x", "Nb1d2d", "O-O-O-O", "Ox", "e4++", "e4!"}) {
    // This test is stricter than the parser: "nf3" is refused here, although parseAlgebraicMove
    // reads it as a knight move. A piece letter must be a capital, a pawn capture needs its "x"
    // and a promotion its "=".
    EXPECT_FALSE(isAlgebraicMoveText(text)) << text;
  }
}

}  // namespace
