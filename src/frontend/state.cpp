// The front end's state records (the game, the session, the editor, the analysis, the UCI session) and their one reset.
#include "frontend/frontend.h"

#include <random>

#include "book/book.h"
#include "frontend/inputreader.h"

Game game;
Session session;
Editor editor;
AnalysisRecord analysis;
UciState uci;

void resetFrontEnd() {
  game = Game{};
  session = Session{};
  chooseSession(ConsoleProtocol);
  chooseChess960(false);
  editor = Editor{};
  analysis = AnalysisRecord{};
  uci = UciState{};
  resetInputBuffer();
  // The book keeps the variety that "random" and the UCI option BookVariety turn on.
  turnBookVariety(false);
}

void turnBookVariety(bool on) { setBookVariety(on, on ? std::random_device{}() : 0); }
