// The reports' shared piece: a line cut to the moves that can really be played from the root.
#include "engine/report.h"

#include "makeunmake/makeunmake.h"

void fillLegalLine(ReportedLine& line, Position& pos, std::uint8_t side, const Move* moves, int count) {
  if (count > MaxReportedLine) count = MaxReportedLine;
  if (count < 0) count = 0;
  ScoredMove entries[MaxReportedLine];
  for (int i = 0; i < count; ++i) entries[i] = ScoredMove{moves[i], 0};
  line.length = legalLineLength(pos, RootPly, side, entries, count);
  for (int i = 0; i < line.length; ++i) line.moves[i] = moves[i];
}
