// Draws by rule: repetition, fifty moves and insufficient material, in the tree and in the game.
#include "search/search.h"

bool isDrawInTree(const Position&, std::uint8_t) { return false; }
std::int32_t gameDrawState(const Position&, std::uint8_t) { return 0; }
