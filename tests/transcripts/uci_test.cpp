// UCI sessions of the engine binary: handshake, options, positions with special moves, every kind of go, answers during a search, bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/limits.h"
#include "engine/wdl.h"
#include "transcript_util.h"
#include "uci_fixture.h"

namespace {

const std::string Identity =
    "id name Tarzo 2.1.1\n"
    "id author the Tarzo developers\n"
    "option name Hash type spin default 16 min 1 max 4095\n"
    "option name Clear Hash type button\n"
    "option name Ponder type check default false\n"
    "option name Move Overhead type spin default 10 min 0 max 5000\n"
    "option name UCI_AnalyseMode type check default false\n"
    "option name OwnBook type check default false\n"
    "option name BookFile type string default <empty>\n"
    "option name BookVariety type check default false\n"
    "option name Log File type string default <empty>\n"
    "option name Search type combo default Modern var Classic var Modern\n"
    "option name Threads type spin default 1 min 1 max 64\n"
    "option name MultiPV type spin default 1 min 1 max 64\n"
    "option name Skill Level type spin default 20 min 0 max 20\n"
    "option name UCI_LimitStrength type check default false\n"
    "option name UCI_Elo type spin default 1500 min 1000 max 2200\n"
    "option name UCI_ShowWDL type check default false\n"
    "option name UCI_Chess960 type check default false\n"
    "option name EvalFile type string default " TARZO_EVALFILE_NAME "\n"
    "option name SyzygyPath type string default <empty>\n"
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
    "option name Syzygy50MoveRule type check default true\n"
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"
    "uciok\n";

// The move of the last "bestmove" line, or "" when there is none.
std::string bestMove(const std::string& out) {
  const std::size_t at = out.rfind("bestmove ");
  if (at == std::string::npos) return "";
  const std::size_t end = out.find('\n', at);
  return out.substr(at + 9, end - at - 9);
}

// An engine started for one test in a scratch directory of its own.
class UciSession : public UciEngineTest {
 protected:
  // Sends the line and waits for the next bestmove; returns the move.
  std::string searchFor(const std::string& go, int timeoutMs = 20000) {
    sendLine(engine, go);
    std::string line;
    if (!waitForOutput(engine, "bestmove ", timeoutMs, &line)) return "<none>";
    return line.substr(9);
  }
};

TEST(UciHandshake, FirstWordUciGetsOnlyUciLinesAndTheJournalKeepsEverything) {
  // Under UCI the journal is kept only when asked for.
  const RunResult r =
      runTarzo("uci\nisready\ndebug on\nregister later\nnonsense here\nstop\nponderhit\nquit\n", {"--log", "Tarzo.log"});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitStatus, 0);
  // No banner, no prompt, no table line: unknown words, debug, register, and stop when idle get nothing.
  EXPECT_EQ(r.out, Identity + "readyok\n");
  EXPECT_TRUE(contains(r.journal, "UCI: isready\nreadyok\n")) << r.journal;
  EXPECT_TRUE(contains(r.journal, "UCI: nonsense here\n")) << r.journal;
}

// A UCI session without a setoption plays the strong search, no book move of ours, and writes no file;
// the command line and the options still choose otherwise.
TEST(UciHandshake, DefaultsAreTheModernSearchWithoutBookOrJournal) {
  // A book whose move (a2a3) no search would play, in the session's working directory.
  const std::string dir = makeA3Book();
  ASSERT_FALSE(dir.empty());
  const std::string opening = "position startpos\ngo movetime 300\n";
  const auto files = [&dir] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size()));
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = files();
  const RunResult plain = runTarzo("uci\n" + opening + "quit\n", {}, dir);
  EXPECT_TRUE(contains(plain.out, " seldepth ")) << plain.out;
  EXPECT_FALSE(contains(plain.out, "from the book")) << plain.out;
  EXPECT_EQ(files(), before);
  struct Case {
    std::vector<std::string> args;
    std::string options;
    bool seldepth;  // the modern search's info lines
    bool book;
  };
  const Case cases[] = {
      {{"--search", "classic"}, "", false, false},
      {{}, "setoption name Search value Classic\n", false, false},
      {{}, "setoption name OwnBook value true\n", false, true},
  };
  for (const Case& c : cases) {
    const RunResult r = runTarzo("uci\n" + c.options + opening + "quit\n", c.args, dir);
    EXPECT_EQ(contains(r.out, " seldepth "), c.seldepth) << c.options << r.out;
    EXPECT_EQ(contains(r.out, "from the book"), c.book) << c.options << r.out;
  }
  EXPECT_EQ(files(), before);
  removeDir(dir);
}

TEST(UciHandshake, OtherSessionsKeepTheirBanner) {
  const RunResult r = runTarzo("xboard\nquit\n");
  EXPECT_EQ(r.out.rfind(Banner + "Whit : \n", 0), 0u) << r.out;
}

TEST(UciHandshake, OptionsAreSetOrRefusedWithAReason) {
  const RunResult r = runTarzo(
      "uci\n"
      "setoption name hash value 16\n"
      "setoption name Hash value 0\n"
      "setoption name Hash value lots\n"
      "setoption name Clear Hash\n"
      "setoption name OwnBook value false\n"
      "setoption name OwnBook value perhaps\n"
      "setoption name Contempt value true\n"
      "setoption value 3\n"
      "isready\nquit\n");
  EXPECT_EQ(r.out, Identity +
                       "info string Hash must be a whole number of megabytes from 1 to 4095; the table is kept\n"
                       "info string Hash must be a whole number of megabytes from 1 to 4095; the table is kept\n"
                       "info string OwnBook must be true or false\n"
                       "info string unknown option: Contempt\n"
                       "info string setoption needs a name\n"
                       "readyok\n");
}

TEST(UciHandshake, HashThatCannotBeAllocatedKeepsTheOldTable) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit below allows";
#else
  RunResult r;
  // Under a 256 MB address-space cap a table of 2000 MB cannot be had; the search still works after it.
  ASSERT_TRUE(runTarzoWithAddressSpaceCap(256ULL << 20,
                                          "uci\nsetoption name Hash value 2000\nposition startpos\ngo depth 3\nquit\n",
                                          {}, r));
  EXPECT_TRUE(contains(r.out, "info string not enough memory for a table of 2000 MB; the table is kept\n")) << r.out;
  EXPECT_FALSE(bestMove(r.out).empty()) << r.out;
  EXPECT_EQ(r.exitStatus, 0);
#endif
}

// A timed move, which the book may answer.
const std::string TimedGo = "go wtime 60000 btime 60000\n";

TEST(UciBook, BookFileOptionReadsTheBookAndTheKeysBesideIt) {
  const std::string bookDir = makeA3Book();
  ASSERT_TRUE(std::ifstream(bookDir + "/book.bin").good());
  ASSERT_TRUE(std::ifstream(bookDir + "/bookc.bin").good());
  // Our book answers only when asked for: the interface's book is the rule under UCI. The hand-written evaluation's
  // search never plays the book's a2a3, whatever net is built in.
  const std::string setBook = "setoption name ModernEval value Tuned\nsetoption name OwnBook value true\n"
                              "setoption name BookFile value " + bookDir + "/book.bin\n";
  const RunResult r = runTarzo("uci\n" + setBook + "position startpos\n" + TimedGo + "quit\n");
  EXPECT_EQ(bestMove(r.out), "a2a3") << r.out;
  EXPECT_TRUE(contains(r.out, "info string a2a3 from the book\nbestmove a2a3\n")) << r.out;
  // OwnBook off: the same book is there, and the search plays its own move.
  const RunResult off =
      runTarzo("uci\n" + setBook + "setoption name OwnBook value false\nposition startpos\n" + TimedGo + "quit\n");
  EXPECT_NE(bestMove(off.out), "a2a3") << off.out;
  // A book without its keys, or no book at all, is named and changes nothing.
  std::remove((bookDir + "/bookc.bin").c_str());
  const RunResult noKeys = runTarzo("uci\n" + setBook + "position startpos\n" + TimedGo + "quit\n");
  EXPECT_TRUE(contains(noKeys.out, "info string no usable key file " + bookDir + "/bookc.bin beside the book")) << noKeys.out;
  EXPECT_NE(bestMove(noKeys.out), "a2a3") << noKeys.out;
  const RunResult missing = runTarzo("uci\nsetoption name BookFile value /no/such/book.bin\nisready\nquit\n");
  EXPECT_TRUE(contains(missing.out, "info string cannot open the book file /no/such/book.bin; the book in use is kept\n"))
      << missing.out;
  removeDir(bookDir);
}

TEST(UciBook, BookFileNamingADirectoryADeviceOrATooLargeFileIsRefusedAndTheBookKept) {
  const std::string bookDir = makeA3Book();
  // A directory named like a book, with usable keys beside it.
  const std::string dirBook = bookDir + "/dirbook";
  std::filesystem::create_directories(dirBook + "/book.bin");
  std::filesystem::copy_file(bookDir + "/bookc.bin", dirBook + "/bookc.bin");
  // A sparse book of 64 GB and 16,000 bytes (1,000 records once cut to 32 bits), usable keys beside it.
  const std::string bigBook = bookDir + "/big";
  std::filesystem::create_directories(bigBook);
  std::filesystem::copy_file(bookDir + "/bookc.bin", bigBook + "/bookc.bin");
  std::ofstream(bigBook + "/book.bin").close();
  ASSERT_EQ(truncate((bigBook + "/book.bin").c_str(), (1LL << 36) + 16000), 0);
  // Our book answers only when asked for: the interface's book is the rule under UCI. The hand-written evaluation's
  // search never plays the book's a2a3, whatever net is built in.
  const std::string setBook = "setoption name ModernEval value Tuned\nsetoption name OwnBook value true\n"
                              "setoption name BookFile value " + bookDir + "/book.bin\n";
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {{dirBook + "/book.bin", "is a directory"},
                        {"/dev/zero", "is not a regular file"},
                        {bigBook + "/book.bin", "is larger than 1 GB (1073741824 bytes)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RunResult r = runTarzo("uci\n" + setBook + "setoption name BookFile value " + c.path + "\nisready\n" +
                                 "position startpos\n" + TimedGo + "quit\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(contains(r.out, "info string the book file " + c.path + " " + c.reason +
                                    "; the book in use is kept\nreadyok\n"))
        << r.out;
    EXPECT_EQ(bestMove(r.out), "a2a3") << "the book in use still answers:\n" << r.out;
  }
  removeDir(bookDir);
}

// The key file is read for another book while one is in use: its refusal keeps that book, and standard
// error and the info string say so alike.
TEST(UciBook, DoubtfulKeyFileBesideANewBookSaysTheBookInUseIsKept) {
  const std::string bookDir = makeA3Book();
  const std::string otherDir = bookDir + "/other";
  std::filesystem::create_directories(otherDir);
  std::filesystem::copy_file(bookDir + "/book.bin", otherDir + "/book.bin");
  std::ofstream(otherDir + "/bookc.bin") << "short";
  const std::string keyPath = otherDir + "/bookc.bin";
  const RunResult r = runTarzo("uci\nsetoption name OwnBook value true\nsetoption name BookFile value " + bookDir + "/book.bin\n" +
                               "setoption name BookFile value " + otherDir + "/book.bin\nposition startpos\n" + TimedGo +
                               "quit\n");
  ASSERT_FALSE(r.timedOut);
  EXPECT_TRUE(contains(r.err, "Key file " + keyPath + " holds 5 bytes, not 6144: the book in use is kept\n")) << r.err;
  EXPECT_FALSE(contains(r.err, "starting without the book")) << r.err;
  EXPECT_TRUE(contains(r.out, "info string no usable key file " + keyPath + " beside the book; the book in use is kept\n"))
      << r.out;
  EXPECT_EQ(bestMove(r.out), "a2a3") << "the book in use still answers:\n" << r.out;
  removeDir(bookDir);
}

TEST(UciBook, AnalysisAndSearchesWithoutAClockSearchEvenInTheBook) {
  const std::string bookDir = makeA3Book();
  // Our book answers only when asked for: the interface's book is the rule under UCI. The hand-written evaluation's
  // search never plays the book's a2a3, whatever net is built in.
  const std::string setBook = "setoption name ModernEval value Tuned\nsetoption name OwnBook value true\n"
                              "setoption name BookFile value " + bookDir + "/book.bin\n";
  for (const char* go : {"go depth 3\n", "go nodes 20000\n", "go infinite\nisready\nstop\n"}) {
    SCOPED_TRACE(go);
    const RunResult r = runTarzo("uci\n" + setBook + "position startpos\n" + go + "quit\n");
    ASSERT_FALSE(r.timedOut);
    EXPECT_TRUE(contains(r.out, "\ninfo depth 1 ")) << r.out;
    EXPECT_FALSE(contains(r.out, "from the book")) << r.out;
    EXPECT_NE(bestMove(r.out), "a2a3") << r.out;
  }
  removeDir(bookDir);
}

TEST(UciPositions, SpecialMovesAreAppliedAsTheInterfaceMeansThem) {
  // Each case ends with a search restricted to one move that is legal only if the moves were applied
  // exactly: castling moved the rook, en passant removed the pawn, the underpromotion made a knight.
  struct Case {
    const char* name;
    const char* position;
    const char* onlyLegalIfRight;
  };
  const Case cases[] = {
      {"castling", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5", "f1e1"},
      {"en passant", "position fen 3k4/3p4/8/4P2r/8/8/8/3K4 b - - 0 1 moves d7d5 e5d6", "h5a5"},
      {"underpromotion", "position fen 8/4P3/8/8/8/8/k7/4K3 w - - 0 1 moves e7e8n a2b2", "e8d6"},
      {"black castles long", "position fen r3k3/8/8/8/8/8/8/4K3 b q - 0 1 moves e8c8 e1e2", "d8d1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = runTarzo(std::string("uci\n") + c.position + "\ngo depth 1 searchmoves " + c.onlyLegalIfRight +
                                 "\nquit\n");
    EXPECT_EQ(bestMove(r.out), c.onlyLegalIfRight) << r.out;
    EXPECT_FALSE(contains(r.out, "info string")) << r.out;
  }
}

// The promotion is the one move searched: the net may rather step the king up first, the pawn being unstoppable.
TEST(UciPositions, OwnPromotionCarriesItsLetter) {
  const RunResult r =
      runTarzo("uci\nposition fen 8/4P3/8/8/8/8/k7/4K3 w - - 0 1\ngo depth 3 searchmoves e7e8q\nquit\n");
  EXPECT_EQ(bestMove(r.out), "e7e8q") << r.out;
  EXPECT_TRUE(contains(r.out, " pv e7e8q")) << r.out;
}

TEST(UciPositions, BadInputIsNamedAndLeavesAPlayablePosition) {
  struct Case {
    const char* command;
    const char* message;
    const char* afterwardsLegal;  // a move legal in the position that must stand
  };
  const Case cases[] = {
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "info string bad FEN (there must be exactly one king of each "
                                                 "colour); the position is kept",
       "e7e5"},
      {"position fen rnbqkbnr/pppppppp w KQkq - 0 1", "info string bad FEN", "e7e5"},
      {"position startpos moves d2d4 e7e5 d4e6", "info string illegal move d4e6; kept the position up to the move "
                                                 "before it",
       "d4e5"},
      {"position startpos moves e2e4 e7e8q", "info string illegal move e7e8q", "d7d5"},
      {"position startpos moves e2e4 e7e5x", "info string illegal move e7e5x", "d7d5"},
      {"position sideways", "info string position needs startpos or fen, not sideways; the position is kept", "e7e5"},
      {"position startpos nonsense e2e4", "info string position: expected moves, not nonsense", "e2e4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The position before the faulty command is the one after 1. e4; the fault then keeps it or a prefix.
    const RunResult r = runTarzo(std::string("uci\nposition startpos moves e2e4\n") + c.command +
                                 "\ngo depth 1 searchmoves " + c.afterwardsLegal + "\nquit\n");
    EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    EXPECT_EQ(bestMove(r.out), c.afterwardsLegal) << r.out;
    EXPECT_EQ(r.exitStatus, 0);
  }
}

TEST(UciSearches, SearchMovesEndAtTheNextParameter) {
  // Ra8 mates at once; the king's step does not. Each list ends at a parameter, which still counts.
  const char* const goes[] = {"go searchmoves g1f1 a1a8 mate 1", "go searchmoves g1f1 a1a8 depth 2",
                              "go searchmoves a1a8 g1f1 nodes 5000"};
  for (const char* go : goes) {
    SCOPED_TRACE(go);
    const RunResult r = runTarzo(std::string("uci\nposition fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\n") + go + "\nquit\n");
    EXPECT_EQ(bestMove(r.out), "a1a8") << r.out;
    EXPECT_FALSE(contains(r.out, "info string")) << r.out;
    EXPECT_FALSE(r.timedOut) << r.out;
  }
}

TEST(UciPositions, NoLegalMoveAnswersNullMove) {
  const RunResult r = runTarzo("uci\nposition fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1\ngo depth 3\nquit\n");
  EXPECT_EQ(bestMove(r.out), "0000") << r.out;
}

TEST(UciSearches, DepthNodesAndClockParametersBoundTheSearch) {
  struct Case {
    const char* go;
    const char* mustSee;  // a thinking line that must come, as text
    int deepest;          // the deepest "info depth" allowed
  };
  // A few thousand nodes reach depth 6 from the start, and a line found in the iteration under way is that
  // iteration's (7); an unbounded search goes far deeper.
  const Case cases[] = {
      {"go depth 4", "info depth 4 ", 4}, {"go depth 1", "info depth 1 ", 1}, {"go nodes 3000", "info depth 1 ", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    const RunResult r = runTarzo(std::string("uci\nsetoption name OwnBook value false\nposition startpos\n") + c.go +
                                 "\nquit\n");
    EXPECT_TRUE(contains(r.out, c.mustSee)) << r.out;
    const std::vector<std::string> lines = outputLines(r.out);
    for (const std::string& line : lines) {
      if (line.rfind("info depth ", 0) == 0) {
        EXPECT_LE(std::stoi(line.substr(11)), c.deepest);
      }
    }
    EXPECT_FALSE(bestMove(r.out).empty());
  }
  // Every thinking line has all its fields.
  const RunResult r = runTarzo("uci\nsetoption name OwnBook value false\nposition startpos\ngo depth 5\nquit\n");
  for (const std::string& line : outputLines(r.out)) {
    if (line.rfind("info depth", 0) != 0) continue;
    EXPECT_TRUE(contains(line, " score cp ") && contains(line, " nodes ") && contains(line, " nps ") &&
                contains(line, " time ") && contains(line, " pv "))
        << line;
  }
}

TEST_F(UciSession, ClockParametersGiveAMoveWellWithinTheTime) {
  sendLine(engine, "setoption name OwnBook value false");
  sendLine(engine, "position startpos moves e2e4");
  const long long start = transcript_detail::nowMs();
  const std::string move = searchFor("go wtime 3000 btime 3000 winc 100 binc 100");
  const long long spent = transcript_detail::nowMs() - start;
  EXPECT_EQ(move.size(), 4u) << engine.seen;
  // About a thirtieth of three seconds plus most of the increment; never the whole clock.
  EXPECT_LT(spent, 2000) << engine.seen;

  sendLine(engine, "position startpos moves e2e4 e7e5");
  const long long start2 = transcript_detail::nowMs();
  EXPECT_EQ(searchFor("go wtime 500 btime 500 movestogo 1").size(), 4u) << engine.seen;
  EXPECT_LT(transcript_detail::nowMs() - start2, 1500);
}

TEST_F(UciSession, MoveTimeIsSpentAndNotExceeded) {
  sendLine(engine, "setoption name OwnBook value false");
  sendLine(engine, "position startpos");
  const long long start = transcript_detail::nowMs();
  EXPECT_EQ(searchFor("go movetime 500").size(), 4u) << engine.seen;
  const long long spent = transcript_detail::nowMs() - start;
  EXPECT_GT(spent, 200);
  EXPECT_LT(spent, 1500);  // wide: a loaded machine
}

TEST_F(UciSession, IsReadyDuringAnInfiniteSearchIsAnsweredAndTheSearchGoesOn) {
  sendLine(engine, "setoption name OwnBook value false");
  sendLine(engine, "position startpos");
  sendLine(engine, "go infinite");
  ASSERT_TRUE(waitForOutput(engine, "info depth 5 ", 20000)) << engine.seen;
  const long long asked = transcript_detail::nowMs();
  sendLine(engine, "isready");
  ASSERT_TRUE(waitForOutput(engine, "readyok", 2000)) << engine.seen;
  const long long answered = transcript_detail::nowMs();
  // The answer comes from the poll, within a few hundredths of a second (generous for a loaded machine).
  EXPECT_LT(answered - asked, 500);
  EXPECT_EQ(engine.seen.find("bestmove"), std::string::npos);
  // The same search goes on: no restart, no move, more reports (any depth: a fast machine may be past depth 7).
  ASSERT_TRUE(waitForOutput(engine, "info depth ", 30000)) << engine.seen;
  EXPECT_EQ(engine.seen.find("info depth 1 ", engine.seen.find("readyok")), std::string::npos) << engine.seen;
  EXPECT_EQ(engine.seen.find("bestmove"), std::string::npos);
  const long long stopped = transcript_detail::nowMs();
  sendLine(engine, "stop");
  std::string line;
  ASSERT_TRUE(waitForOutput(engine, "bestmove ", 2000, &line)) << engine.seen;
  EXPECT_LT(transcript_detail::nowMs() - stopped, 500);
  EXPECT_EQ(line.size(), 13u) << line;
}

TEST_F(UciSession, InfiniteSearchThatEndsByItselfWaitsForStop) {
  // King and knight against king: every iteration scores a draw, which ends the search at depth 40;
  // yet no bestmove may come before "stop".
  sendLine(engine, "position fen 8/8/8/4k3/8/8/8/4KN2 w - - 0 1");
  sendLine(engine, "go infinite");
  ASSERT_TRUE(waitForOutput(engine, "info depth 40 ", 20000)) << engine.seen;
  EXPECT_FALSE(waitForOutput(engine, "bestmove", 300)) << engine.seen;
  sendLine(engine, "isready");
  ASSERT_TRUE(waitForOutput(engine, "readyok", 2000)) << engine.seen;
  EXPECT_EQ(searchFor("stop").size(), 4u) << engine.seen;
}

// A mate in one reaches the last depth at once, and an infinite or ponder search then waits for "stop". The
// words that end a running search end the wait too, answered after its bestmove, whichever search plays.
TEST_F(UciSession, WordsAfterAnInfiniteSearchEndedByItselfAreAnsweredAfterItsMove) {
  struct Case {
    const char* search;
    const char* go;
  };
  const Case cases[] = {{"Classic", "go infinite"},
                        {"Modern", "go infinite"},
                        {"Classic", "go ponder wtime 60000 btime 60000"},
                        {"Modern", "go ponder wtime 60000 btime 60000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search) + ", " + c.go);
    sendLine(engine, std::string("setoption name Search value ") + c.search);
    sendLine(engine, "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    sendLine(engine, c.go);
    ASSERT_TRUE(waitForOutput(engine, "info depth ", 5000)) << engine.seen;
    // Long enough for either search to have searched its last depth.
    EXPECT_FALSE(waitForOutput(engine, "bestmove", 1500)) << engine.seen;
    sendLine(engine, "setoption name Hash value 32");
    sendLine(engine, "position startpos");
    sendLine(engine, "go depth 5");
    sendLine(engine, "isready");
    std::string first;
    ASSERT_TRUE(waitForOutput(engine, "bestmove ", 5000, &first)) << engine.seen;
    EXPECT_EQ(first, "bestmove d1d8");
    const std::size_t firstAt = engine.seen.rfind("bestmove d1d8");
    std::string second;
    ASSERT_TRUE(waitForOutput(engine, "bestmove ", 20000, &second)) << engine.seen;
    EXPECT_NE(second, "bestmove d1d8");
    EXPECT_EQ(second.size(), 13u) << second;
    // "isready" is answered during "go depth 5" or after it, never dropped.
    if (engine.seen.find("readyok", firstAt) == std::string::npos) {
      EXPECT_TRUE(waitForOutput(engine, "readyok", 5000)) << engine.seen;
    }
  }
}

// The classic search generates no underpromotion: searchmoves naming one hands that go to the modern search,
// which says so, and the move answered is one of those asked for; other lists stay with the classic search.
TEST(UciSearches, SearchMovesNamingAnUnderpromotionAreSearched) {
  struct Case {
    const char* searchMoves;
    bool modernPlays;
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {"a7a8b", true, {"a7a8b"}},
      {"a7a8n a7a8r", true, {"a7a8n", "a7a8r"}},
      {"a7a8q h1g1", false, {"a7a8q", "h1g1"}},
  };
  for (const Case& c : cases) {
    const RunResult r = runTarzo(std::string("uci\nsetoption name Search value Classic\n"
                                             "position fen 7k/P7/8/8/8/8/p7/7K w - - 0 1\ngo movetime 100 searchmoves ") +
                                 c.searchMoves + "\nquit\n");
    ASSERT_FALSE(r.timedOut) << c.searchMoves;
    EXPECT_EQ(contains(r.out, "info string searchmoves names an underpromotion"), c.modernPlays) << r.out;
    const std::string played = bestMove(r.out);
    EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), played), c.answers.end()) << r.out;
  }
}

// "go perft N" counts every promotion, as the published counts do, move by move and then in all; no bestmove.
TEST(UciSearches, PerftCountsEachMoveThenAll) {
  struct Case {
    const char* position;
    int depth;
    int moves;
    const char* total;
  };
  const Case cases[] = {
      {"startpos", 3, 20, "Nodes searched: 8902"},
      {"fen 7k/P7/8/8/8/8/p7/7K w - - 0 1", 1, 7, "Nodes searched: 7"},
      {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 48, "Nodes searched: 2039"},
  };
  for (const Case& c : cases) {
    const RunResult r = runTarzo(std::string("uci\nposition ") + c.position + "\ngo perft " + std::to_string(c.depth) +
                                 "\nisready\nquit\n");
    ASSERT_FALSE(r.timedOut) << c.position;
    EXPECT_TRUE(contains(r.out, std::string("\n\n") + c.total + "\nreadyok\n")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), ':'), c.moves + 1) << r.out;
    EXPECT_FALSE(contains(r.out, "bestmove")) << r.out;
  }
  EXPECT_TRUE(contains(runTarzo("uci\ngo perft 0\nquit\n").out, "info string go perft needs a depth from 1 to "));
  EXPECT_TRUE(contains(runTarzo("uci\nposition fen 7k/P7/8/8/8/8/p7/7K w - - 0 1\ngo perft 1\nquit\n").out,
                       "a7a8b: 1\n"));
}

// "go mate N" ends once a mate in N or fewer is proved, and not on a longer one: the search goes on deeper,
// to its last depth or "stop".
TEST_F(UciSession, GoMateEndsOnAMateThatShortOnly) {
  for (const char* search : {"Classic", "Modern"}) {
    SCOPED_TRACE(search);
    sendLine(engine, std::string("setoption name Search value ") + search);
    sendLine(engine, "position fen r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1");
    std::size_t from = engine.seen.size();
    EXPECT_EQ(searchFor("go mate 3", 10000), "f6a6") << engine.seen;
    // The mate in three needs five plies: the search ends there, not deeper.
    EXPECT_TRUE(contains(engine.seen.substr(from), " score mate 3 ")) << engine.seen;
    EXPECT_FALSE(contains(engine.seen.substr(from), "info depth 7 ")) << engine.seen;
    from = engine.seen.size();
    sendLine(engine, "go mate 2");
    std::string line;
    if (!waitForOutput(engine, "bestmove ", 700, &line)) {  // still searching: "stop" ends it
      sendLine(engine, "stop");
      ASSERT_TRUE(waitForOutput(engine, "bestmove ", 5000, &line)) << engine.seen;
    }
    EXPECT_EQ(line, "bestmove f6a6");
    EXPECT_TRUE(contains(engine.seen.substr(from), "info depth 7 ")) << engine.seen;
  }
}

// A search stopped inside an iteration says its totals before its move: the last info line counts every node
// searched, which a node limit bounds on any number of threads.
TEST_F(UciSession, TheLastInfoLineCountsTheNodesOfTheWholeSearch) {
  constexpr long Limit = 20000;
  // One thread stops at its first poll past the limit; several within 65 nodes a thread of it.
  constexpr long Slack = 1024 + 4 * 65;
  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    sendLine(engine, std::string("setoption name Threads value ") + threads);
    sendLine(engine, "position startpos");
    const std::size_t from = engine.seen.size();
    ASSERT_EQ(searchFor("go nodes " + std::to_string(Limit)).size(), 4u) << engine.seen;
    const std::string out = engine.seen.substr(from);
    const std::size_t last = out.rfind("\ninfo depth ");
    ASSERT_NE(last, std::string::npos) << out;
    const long nodes = std::stol(out.substr(out.find(" nodes ", last) + 7));
    EXPECT_GE(nodes, Limit) << out;
    EXPECT_LE(nodes, Limit + Slack) << out;
  }
}

// The last line before bestmove names the iteration its line comes from: the last one completed when it repeats
// that iteration's line, the one under way when that iteration already found another.
TEST_F(UciSession, TheLastInfoLineCarriesTheDepthOfItsLine) {
  int foundInTheIterationUnderWay = 0;
  for (const char* evaluation : {"Network", "Tuned"}) {
  sendLine(engine, std::string("setoption name ModernEval value ") + evaluation);
  for (const long limit : {3000, 5000, 8000, 12000, 20000, 30000, 50000, 70000}) {
    SCOPED_TRACE(std::string(evaluation) + " " + std::to_string(limit));
    sendLine(engine, "ucinewgame");
    sendLine(engine, "position startpos");
    const std::size_t from = engine.seen.size();
    ASSERT_EQ(searchFor("go nodes " + std::to_string(limit)).size(), 4u) << engine.seen;
    std::vector<std::string> infos;
    for (const std::string& line : outputLines(engine.seen.substr(from))) {
      if (line.rfind("info depth ", 0) == 0 && contains(line, " pv ")) infos.push_back(line);
    }
    ASSERT_GE(infos.size(), 2u);
    const auto depthOf = [](const std::string& line) { return std::stoi(line.substr(11)); };
    const auto lineOf = [](const std::string& line) {
      return line.substr(line.find(" score "), line.find(" nodes ") - line.find(" score ")) + line.substr(line.find(" pv "));
    };
    const std::string& last = infos.back();
    const std::string& before = infos[infos.size() - 2];
    const bool newLine = lineOf(last) != lineOf(before);
    foundInTheIterationUnderWay += newLine ? 1 : 0;
    EXPECT_EQ(depthOf(last), depthOf(before) + (newLine ? 1 : 0)) << before << "\n" << last;
  }
  }
  // Some of these searches stop inside an iteration that had already changed its mind.
  EXPECT_GT(foundInTheIterationUnderWay, 0);
}

TEST(UciSearches, MateIsReportedInMoves) {
  const RunResult r = runTarzo("uci\nposition fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\ngo depth 4\nquit\n");
  EXPECT_TRUE(contains(r.out, " score mate 1 ")) << r.out;
  EXPECT_EQ(bestMove(r.out), "a1a8");
  // The king's one move walks into the rook's mate.
  const RunResult mated = runTarzo("uci\nposition fen k7/8/1K6/8/8/8/8/7R b - - 0 1\ngo depth 4\nquit\n");
  EXPECT_TRUE(contains(mated.out, " score mate -1 ")) << mated.out;
}

// With UCI_ShowWDL every score line of either search carries the model's chances right after the score, at the
// searched position's material; without it none does.
TEST(UciSearches, ShowWdlPutsTheChancesAfterEveryScore) {
  struct Case {
    const char* search;
    const char* position;
    int material;  // the position's, as the model counts it
    bool show;
  };
  const Case cases[] = {
      {"Classic", "startpos", 78, true},
      {"Modern", "startpos moves e2e4 d7d5 e4d5", 77, true},
      {"Modern", "fen 4k3/8/8/8/8/8/3P3R/4K3 w - - 0 1", 6, true},
      {"Classic", "fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 8, true},
      {"Modern", "startpos", 78, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.search) + " " + c.position);
    const RunResult r = runTarzo(std::string("uci\nsetoption name OwnBook value false\nsetoption name Search value ") +
                                 c.search + "\nsetoption name UCI_ShowWDL value " + (c.show ? "true" : "false") +
                                 "\nposition " + c.position + "\ngo depth 5\nquit\n");
    int scored = 0;
    for (const std::string& line : outputLines(r.out)) {
      const std::size_t at = line.find(" score ");
      if (line.rfind("info ", 0) != 0 || at == std::string::npos) continue;
      scored++;
      std::istringstream words(line.substr(at + 7));
      std::string kind;
      std::string wdl;
      int score = 0;
      int win = -1;
      int draw = -1;
      int loss = -1;
      words >> kind >> score >> wdl >> win >> draw >> loss;
      if (!c.show) {
        EXPECT_FALSE(contains(line, " wdl ")) << line;
        continue;
      }
      ASSERT_EQ(wdl, "wdl") << line;
      const WinDrawLoss expected = winDrawLoss(kind == "mate" ? (score > 0 ? MATE_SCORE : -MATE_SCORE) : score, c.material);
      EXPECT_EQ(win, expected.win) << line;
      EXPECT_EQ(draw, expected.draw) << line;
      EXPECT_EQ(loss, expected.loss) << line;
    }
    EXPECT_GT(scored, 0) << r.out;
  }
}

TEST_F(UciSession, NewGameAndRepeatedSearchesKeepAnswering) {
  for (int game = 0; game < 3; ++game) {
    sendLine(engine, "ucinewgame");
    sendLine(engine, "isready");
    ASSERT_TRUE(waitForOutput(engine, "readyok", 5000)) << engine.seen;
    sendLine(engine, "position startpos moves e2e4 e7e5 g1f3");
    EXPECT_EQ(searchFor("go depth 3").size(), 4u) << engine.seen;
  }
}

}  // namespace
