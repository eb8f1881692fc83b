# Writes the C++ source that holds the default network's bytes and name: cmake -DINPUT=net -DOUTPUT=source -P EmbedNetwork.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# A line break every 32 bytes keeps the source readable by editors and compilers alike.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(SIZE "${INPUT}" size)
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
     "// The default network, written by the build from ${name}.\n"
     "#include \"modern/embeddednet.h\"\n\n"
     "alignas(64) const unsigned char EmbeddedNetworkBytes[] = {\n${bytes}\n};\n"
     "const std::size_t EmbeddedNetworkSize = ${size};\n"
     "const char EmbeddedNetworkName[] = \"${name}\";\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
