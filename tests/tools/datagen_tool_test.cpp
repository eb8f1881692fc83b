// tarzo-tool datagen and genfens: the records are sound positions with scores and results, a stopped run resumes
// where it ended, and genfens prints the same legal, varied starts for a seed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "makeunmake/makeunmake.h"
#include "moves/moves.h"
#include "nnue/record.h"
#include "transcript_util.h"

namespace {

std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DatagenToolTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = makeTempDir(); }
  void TearDown() override { removeDir(dir_); }
  ToolRun generate(long long positions, int jobs = 2) {
    return runTool("datagen --dir " + dir_ + "/data --jobs " + std::to_string(jobs) + " --nodes 400 --positions " +
                       std::to_string(positions) +
                       " --openings " + std::string(TARZO_SOURCE_DIR) + "/data/openings.txt",
                   true);
  }
  std::string dir_;
};

// Every record of a file: whole, two kings, no pawn on a back rank, a kept ply, a bounded score, a result.
void expectSoundRecords(const std::vector<std::uint8_t>& bytes) {
  ASSERT_EQ(bytes.size() % record::Size, 0u);
  ASSERT_GT(bytes.size(), 0u);
  int results[3] = {0, 0, 0};
  for (std::size_t at = 0; at < bytes.size(); at += record::Size) {
    record::Position p;
    ASSERT_TRUE(record::unpack(bytes.data() + at, p)) << "record " << at / record::Size;
    int kings[2] = {0, 0};
    int men = 0;
    for (int square = 0; square < 64; square++) {
      if (((p.occupancy >> square) & 1) == 0) continue;
      const int man = p.men[men++];
      if ((man & 7) == 5) kings[man >> 3]++;
      if ((man & 7) == 0) {
        EXPECT_TRUE(square >= 8 && square < 56) << "a pawn on a back rank";
      }
    }
    EXPECT_EQ(kings[0], 1);
    EXPECT_EQ(kings[1], 1);
    EXPECT_GE(p.ply, 16);
    EXPECT_LT(std::abs(p.score), 3000);
    results[p.result]++;
  }
  // Short games at a few hundred nodes are still decided both ways and drawn.
  EXPECT_GT(results[0] + results[2], 0);
}

TEST_F(DatagenToolTest, WritesSoundRecordsAndResumesAfterAStop) {
  const ToolRun first = generate(200);
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("positions/s"), std::string::npos) << first.out;
  std::vector<std::vector<std::uint8_t>> before;
  for (int worker = 0; worker < 2; worker++) {
    before.push_back(readBytes(dir_ + "/data/worker-" + std::to_string(worker) + ".bin"));
    expectSoundRecords(before.back());
  }
  // A stop in the middle of a write leaves part of a record: it is dropped, and the written games are kept.
  const std::string cut = dir_ + "/data/worker-0.bin";
  std::filesystem::resize_file(cut, before[0].size() - 5);
  const ToolRun again = generate(static_cast<long long>((before[0].size() + before[1].size()) / record::Size) + 100);
  ASSERT_EQ(again.status, 0) << again.out;
  for (int worker = 0; worker < 2; worker++) {
    const std::vector<std::uint8_t> after = readBytes(dir_ + "/data/worker-" + std::to_string(worker) + ".bin");
    expectSoundRecords(after);
    const std::size_t kept = before[worker].size() - (worker == 0 ? record::Size : 0);
    ASSERT_GE(after.size(), kept);
    EXPECT_TRUE(std::equal(before[worker].begin(), before[worker].begin() + static_cast<long>(kept), after.begin()));
  }
  // A directory that already holds the positions asked for is left alone, also by a run with fewer jobs,
  // which counts the files of every worker before it.
  const ToolRun done = generate(1);
  EXPECT_EQ(done.status, 0);
  EXPECT_NE(done.out.find("already"), std::string::npos) << done.out;
  long long held = 0;
  for (int worker = 0; worker < 2; worker++) {
    held += static_cast<long long>(readBytes(dir_ + "/data/worker-" + std::to_string(worker) + ".bin").size() / record::Size);
  }
  const ToolRun fewerJobs = generate(held, 1);
  EXPECT_EQ(fewerJobs.status, 0);
  EXPECT_NE(fewerJobs.out.find("already"), std::string::npos) << fewerJobs.out;
}

TEST_F(DatagenToolTest, ASecondRunOnTheSameDirectoryIsRefused) {
  ASSERT_EQ(generate(50).status, 0);
  // A run in progress holds the directory's lock (its workers too, after their parent is gone).
  const int lock = open((dir_ + "/data/datagen.lock").c_str(), O_RDWR);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
  const long long size = std::filesystem::file_size(dir_ + "/data/worker-0.bin");
  const ToolRun refused = generate(1000);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.out.find("another datagen run"), std::string::npos) << refused.out;
  EXPECT_EQ(static_cast<long long>(std::filesystem::file_size(dir_ + "/data/worker-0.bin")), size);
  close(lock);
}

TEST(DatagenRecord, PacksAndUnpacksEveryField) {
  record::Position p;
  p.occupancy = 0x8100000000000081ULL | (1ULL << 12) | (1ULL << 52);
  const std::uint8_t men[] = {3, 5, 0, 8, 11, 13};  // a1 rook, h1 king, e2 pawn, e7 black pawn, a8 black rook, h8 black king
  std::copy(std::begin(men), std::end(men), p.men);
  p.score = -1234;
  p.result = record::BlackWon;
  p.blackToMove = 1;
  p.ply = 300;
  p.halfmoveClock = 99;
  std::uint8_t bytes[record::Size];
  record::pack(p, bytes);
  record::Position q;
  ASSERT_TRUE(record::unpack(bytes, q));
  EXPECT_EQ(q.occupancy, p.occupancy);
  EXPECT_TRUE(std::equal(std::begin(p.men), std::end(p.men), q.men));
  EXPECT_EQ(q.score, p.score);
  EXPECT_EQ(q.result, p.result);
  EXPECT_EQ(q.blackToMove, p.blackToMove);
  EXPECT_EQ(q.ply, p.ply);
  EXPECT_EQ(q.halfmoveClock, p.halfmoveClock);
  EXPECT_EQ(bytes[31], 0);
  // Bytes no generator writes are refused.
  for (const auto& [at, value] : std::vector<std::pair<int, std::uint8_t>>{{26, 3}, {27, 2}, {8, 0x07}}) {
    std::uint8_t bad[record::Size];
    std::copy(std::begin(bytes), std::end(bytes), bad);
    bad[at] = value;
    EXPECT_FALSE(record::unpack(bad, q)) << "byte " << at;
  }
}

std::vector<std::string> genfens(const std::string& arguments, int& status) {
  const ToolRun run = runShell(std::string(TARZO_BINARY) + " " + arguments, true);
  status = run.status;
  std::vector<std::string> fens;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = "info string genfens ";
    if (line.rfind(prefix, 0) == 0) fens.push_back(line.substr(prefix.size()));
  }
  return fens;
}

void expectPlayableStarts(const std::vector<std::string>& fens) {
  for (const std::string& fen : fens) {
    std::uint8_t side = White;
    const char* error = "";
    ASSERT_TRUE(loadFen(thePosition, fen.c_str(), side, &error)) << fen << ": " << error;
    MoveList list;
    list.count = 0;
    list.cursor = 0;
    generateAllMoves(thePosition, RootPly, side, list);
    filterLegalMoves(list, thePosition, RootPly, side);
    EXPECT_GT(list.count, 0) << fen;
  }
}

TEST(Genfens, PrintsTheSameVariedLegalStartsForASeed) {
  int status = -1;
  // As OpenBench calls it: the command as one argument, then "quit".
  const std::vector<std::string> first = genfens("\"genfens 12 seed 7 book None\" quit", status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(first.size(), 12u);
  expectPlayableStarts(first);
  // Eight or nine plies from the start position: move 5, either side to move.
  for (const std::string& fen : first) EXPECT_NE(fen.find(" 5"), std::string::npos) << fen;
  EXPECT_EQ(genfens("genfens 12 seed 7 book None", status), first);
  const std::vector<std::string> other = genfens("genfens 12 seed 8 book None", status);
  EXPECT_NE(other, first);
  std::vector<std::string> distinct = first;
  std::sort(distinct.begin(), distinct.end());
  EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
}

TEST(Genfens, StartsFromABooksPositions) {
  const std::string dir = makeTempDir();
  const std::string book = dir + "/book.epd";
  // Two EPD lines, one with clocks and one without, both far into a game.
  std::ofstream(book) << "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5\n"
                      << "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - c0 \"Sicilian\";\n";
  int status = -1;
  const std::vector<std::string> fens = genfens("genfens 6 seed 3 book " + book, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(fens.size(), 6u);
  expectPlayableStarts(fens);
  // Two to four plies after a book position: no start is on the board of the start position's first moves.
  for (const std::string& fen : fens) EXPECT_EQ(fen.find("PPPPPPPP"), std::string::npos) << fen;
  removeDir(dir);
}

TEST(Genfens, BadArgumentsAndAMissingBookAreRefused) {
  for (const char* arguments : {"genfens 0 seed 1 book None", "genfens x seed 1 book None", "genfens 5 seed 1",
                                "genfens 5 seed -1 book None", "genfens 5 seed 1 book /nonexistent.epd"}) {
    int status = 0;
    EXPECT_TRUE(genfens(arguments, status).empty()) << arguments;
    EXPECT_EQ(status, 2) << arguments;
  }
}

}  // namespace
