// Output side of the front end: the move line.
#include "frontend/frontend.h"

#include <iostream>

void sendMove(const char* text) {
  if (xboardMode) {
    std::cout << "move " << text << endLine;
  } else {
    std::cout << endLine << "My move: " << text << endLine << endLine;
  }
}

std::ostream& endLine(std::ostream& out) {
  out << '\n';
  out.flush();
  return out;
}
