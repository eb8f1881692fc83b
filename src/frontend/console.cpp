// The console's commands for a person at the terminal, with the help drawn from their table, and the board with its FEN and the moves so far.
#include "frontend/frontend.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "frontend/arguments.h"
#include "frontend/options.h"

namespace {

// Longest line of the move list before it is wrapped.
constexpr std::size_t MoveLineWidth = 72;

void printHelp(char* reply);

// An option's console word ("threads 3"): the value taken and shown, or the console's error.
void takeConsoleOption(const OptionRow& row) {
  char line[ArgumentLineSize];
  const char* text = readArgumentLine(line);
  const OptionOutcome outcome = applyOption(row, text);
  if (outcome != OptionOutcome::Taken) {
    std::printf("Error (%s): %s %s\n", consoleFaultKind(row, outcome).c_str(), row.consoleWord, text);
    return;
  }
  if (row.confirm != nullptr) {
    row.confirm();
    return;
  }
  const std::string value = row.current();
  const bool zero = row.zeroWord != nullptr && value == "0";
  const char* note = row.note != nullptr ? row.note() : nullptr;
  std::printf("%s: %s%s%s%s\n", row.name, zero ? row.zeroWord : value.c_str(), note != nullptr ? " (" : "",
              note != nullptr ? note : "", note != nullptr ? ")" : "");
}

constexpr char EmptySquareMark = '.';

void printDiagram() {
  constexpr const char* FileLine = "    a b c d e f g h\n";
  std::fputs(FileLine, stdout);
  for (int row = 0; row < 8; ++row) {
    const char rank = rankDigit(8 * row);
    std::printf("  %c ", rank);
    for (int file = 0; file < 8; ++file) {
      const int code = thePosition.board[8 * row + file];
      std::printf("%c ", code == 0 ? EmptySquareMark : letterOfMan(code));
    }
    std::printf("%c\n", rank);
  }
  std::fputs(FileLine, stdout);
}

// The game's moves in coordinate form, numbered, wrapped into lines after "Moves: ".
void printMoves(std::uint8_t firstMover) {
  std::string line = "Moves:";
  if (thePosition.moveCount == 0) line += " none";
  for (int i = 0; i < thePosition.moveCount; ++i) {
    std::string item;
    const bool whiteMove = (i % 2 == 0) == (firstMover == White);
    const int number = moveNumberOf(i, firstMover);
    if (whiteMove) item = std::to_string(number) + ". ";
    if (i == 0 && !whiteMove) item = std::to_string(number) + "... ";
    char text[MOVE_TEXT_SIZE];
    moveToText(thePosition.moveHistory[i], text);
    item += text;
    if (line.size() + 1 + item.size() > MoveLineWidth) {
      std::printf("%s\n", line.c_str());
      line = "      ";
    }
    line += " " + item;
  }
  std::printf("%s\n", line.c_str());
}

void printBoard(char*) {
  const std::string fen = fenOf(thePosition, game.sideToMove);
  // The FEN's third and fourth fields: castling rights and en-passant square.
  char castling[5] = "", enPassant[3] = "";
  std::sscanf(fen.c_str(), "%*s %*s %4s %2s", castling, enPassant);
  printDiagram();
  std::printf("\n%s to move    Castling: %s    En passant: %s\n", game.sideToMove == White ? "White" : "Black", castling,
              enPassant);
  std::printf("FEN: %s\n", fen.c_str());
  printMoves(firstMoverOf(thePosition, game.sideToMove));
  std::printf("Search: %s    Threads: %d", chosenSearchName(), chosenThreads());
  if (strengthLimited()) std::printf("    Strength: %d", chosenStrengthElo());
  std::printf("\n");
}

// The console's words with their help lines, in the order "help" lists them. Words with a handler are
// the console's own; the others are xboard's (xboard.cpp), listed here for the help. A word without a
// usage shares the help line of the word before it; a line without a word is help only, and the line
// without anything is where the options' words (options.h) are listed.
struct ConsoleCommand {
  const char* word;
  void (*handler)(char* reply);  // the reply, if any, is written after it
  const char* usage;    // padded to 17 columns; usage and meaning fit 79 columns together
  const char* meaning;
};
// The person resigns for the side to move; a finished game has nothing left to resign.
void resignGame(char* reply) {
  char ending[REPLY_SIZE];
  if (gameIsOver(ending)) {
    std::snprintf(reply, REPLY_SIZE, "Error (the game is over): resign");
    return;
  }
  concludeGame(game.sideToMove == White ? "0-1 {White resigns}" : "1-0 {Black resigns}", reply);
}

// The engine judges the offer as it would an interface's (a draw by rule is accepted); an accepted draw ends the
// game as any result does.
void offerDraw(char* reply) {
  char ending[REPLY_SIZE];
  if (engineAcceptsDraw()) {
    concludeGame("Draw accepted.\n1/2-1/2 {Draw agreed}", reply);
  } else if (gameIsOver(ending)) {
    std::snprintf(reply, REPLY_SIZE, "Error (the game is over): draw");
  } else {
    std::snprintf(reply, REPLY_SIZE, "Draw declined.");
  }
}

// "chess960 [N|random]": a new game, as "new" starts one, from Chess960 start position N (0 to 959, 518
// the standard array) or one drawn at random; Chess960 until the next "new".
void startChess960Game(char* reply) {
  char line[ArgumentLineSize];
  const char* argument = readArgumentLine(line);
  int number = 0;
  if (*argument == 0 || std::strcmp(argument, "random") == 0) {
    number = static_cast<int>(std::random_device{}() % Chess960Positions);
  } else {
    const bool digitsOnly = std::strspn(argument, "0123456789") == std::strlen(argument) && std::strlen(argument) <= 3;
    number = digitsOnly ? static_cast<int>(leadingDigitsValue(argument)) : Chess960Positions;
    if (number >= Chess960Positions) {
      replyError(reply, "bad position number", "chess960", argument);
      return;
    }
  }
  interpretXboardCommand("new", reply);
  chooseChess960(true);
  const std::string fen = chess960StartFen(number);
  std::uint8_t side = White;
  loadFen(thePosition, fen.c_str(), side, nullptr);
  std::snprintf(reply, REPLY_SIZE, "Chess960 position %d: %s", number, fen.c_str());
}

constexpr ConsoleCommand ConsoleCommands[] = {
    {nullptr, nullptr, "e2e4 Nf3 O-O", "a move, in coordinates or in standard algebraic notation"},
    {"help", printHelp, "help", "this list"},
    {"board", printBoard, "board, d", "the board, castling, en passant, FEN and the moves so far"},
    {"d", printBoard, nullptr, nullptr},
    {"new", nullptr, "new", "a new game, you play White; clocks back to five minutes"},
    {"chess960", startChess960Game, "chess960 N", "a new Chess960 game from start position N (0-959) or random"},
    {"go", nullptr, "go", "the engine plays the side to move, now and from then on"},
    {"force", nullptr, "force", "enter moves for both sides; the engine does not answer"},
    {"white", nullptr, "white, black", "set the side to move"},
    {"black", nullptr, nullptr, nullptr},
    {"undo", nullptr, "undo", "take back the last move; the engine then moves again"},
    {"remove", nullptr, "remove", "take back the last two moves: yours and the engine's reply"},
    {"resign", resignGame, "resign", "give up the game for the side to move"},
    {"draw", offerDraw, "draw", "offer a draw; taken at a draw by rule or half a pawn down"},
    {"level", nullptr, "level M B I", "a clock of B minutes for the game (M and I are ignored)"},
    {"st", nullptr, "st S", "think at most S seconds a move, until level or new"},
    {"sd", nullptr, "sd D", "think at most D plies deep, until new"},
    {"time", nullptr, "time N, otim N", "the engine's and your clock, in centiseconds"},
    {"otim", nullptr, nullptr, nullptr},
    {"post", nullptr, "post, nopost", "show or hide the thinking lines"},
    {"nopost", nullptr, nullptr, nullptr},
    {"random", nullptr, "random", "book variety on or off: any of the book's moves, by weight"},
    {"analyze", nullptr, "analyze, exit", "analyse the position, moves may be entered, until exit"},
    {"exit", nullptr, nullptr, nullptr},
    {"edit", nullptr, "edit", "set up a position: Ke1 puts, xe1 empties, c colour, . ends"},
    {"setboard", nullptr, "setboard FEN", "set up the position of a FEN"},
    {"loadpos", nullptr, "loadpos FILE", "load a position file: FEN board field, a blank, w or b"},
    {nullptr, nullptr, nullptr, nullptr},
    {"createbookstart", nullptr, "createbookstart F", "build book.bin and bookc.bin from the opening text F"},
    {"quit", nullptr, "quit", "leave"},
};

void printHelpLine(const char* usage, const char* meaning) { std::printf("%-17s  %s\n", usage, meaning); }

void printOptionWordsHelp() {
  for (int i = 0; i < optionCount(); ++i) {
    const OptionRow& row = optionRows()[i];
    if (row.consoleWord != nullptr) printHelpLine(consoleUsage(row).c_str(), consoleMeaning(row).c_str());
  }
}

void printHelp(char*) {
  for (const ConsoleCommand& command : ConsoleCommands) {
    if (command.usage != nullptr) printHelpLine(command.usage, command.meaning);
    else if (command.word == nullptr) printOptionWordsHelp();
  }
  std::printf("%s\n", StrongSearchLine);
}

}  // namespace

bool interpretConsoleCommand(const char* word, char* reply) {
  if (const OptionRow* option = findOptionWord(word, true)) {
    takeConsoleOption(*option);
    return true;
  }
  for (const ConsoleCommand& command : ConsoleCommands) {
    if (command.word == nullptr || std::strcmp(word, command.word) != 0) continue;
    if (command.handler == nullptr) break;
    command.handler(reply);
    return true;
  }
  return interpretXboardCommand(word, reply);
}
