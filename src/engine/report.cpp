// The reports' shared pieces: a line cut to the moves that can really be played from the root, and the result of a book move.
#include "engine/report.h"

#include "engine/limits.h"
#include "makeunmake/makeunmake.h"

void fillLegalLine(ReportedLine& line, Position& pos, std::uint8_t side, const ScoredMove* entries, int count) {
  if (count > MaxReportedLine) count = MaxReportedLine;
  if (count < 0) count = 0;
  line.length = legalLineLength(pos, RootPly, side, entries, count);
  for (int i = 0; i < line.length; ++i) line.moves[i] = entries[i].move;
}

void fillLegalLine(ReportedLine& line, Position& pos, std::uint8_t side, const Move* moves, int count) {
  if (count > MaxReportedLine) count = MaxReportedLine;
  ScoredMove entries[MaxReportedLine];
  for (int i = 0; i < count; ++i) entries[i] = ScoredMove{moves[i], 0};
  fillLegalLine(line, pos, side, entries, count);
}

SearchResult bookMoveResult(Move move, std::int32_t elapsed, int rootCount) {
  SearchResult result;
  result.best = move;
  result.score = BOOK_SCORE;
  result.elapsed = elapsed;
  result.fromBook = true;
  result.rootCount = rootCount;
  result.pv.length = 1;
  result.pv.moves[0] = move;
  return result;
}
