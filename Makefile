# Builds the engine through CMake into $(EXE), as OpenBench and other testing frameworks build engines: make EXE=tarzo-dev EVALFILE=net.nnue
EXE ?= tarzo
BUILD_DIR ?= build-make
JOBS ?= 2
# The network built into the engine.
EVALFILE ?= data/tarzo.nnue

.PHONY: all clean

all:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DTARZO_EVALFILE=$(abspath $(EVALFILE))
	cmake --build $(BUILD_DIR) --target tarzo -j$(JOBS)
	cp $(BUILD_DIR)/tarzo $(EXE)

clean:
	rm -rf $(BUILD_DIR)
