# Builds the engine through CMake into $(EXE), as OpenBench and other testing frameworks build engines: make EXE=tarzo-dev
EXE ?= tarzo
BUILD_DIR ?= build-make
JOBS ?= 2

.PHONY: all clean

all:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) --target tarzo -j$(JOBS)
	cp $(BUILD_DIR)/tarzo $(EXE)

clean:
	rm -rf $(BUILD_DIR)
