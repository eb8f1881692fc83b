// Program entry of the tarzo engine.
#include "frontend/frontend.h"

int main(int argc, char** argv) { return runEngine(argc, argv); }
