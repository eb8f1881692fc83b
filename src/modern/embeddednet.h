// The network built into the program: its file's bytes and name, defined by a source the build writes from the chosen file.
#pragma once

#include <cstddef>

extern const unsigned char EmbeddedNetworkBytes[];
extern const std::size_t EmbeddedNetworkSize;
extern const char EmbeddedNetworkName[];
