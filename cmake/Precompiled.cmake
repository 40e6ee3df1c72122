# Build speed: the heavy system and library headers are parsed once per precompiled header
# instead of once in every file. It changes no generated code, so the program's image stays
# the same.

# The program's own code: Windows, GDI+ and the standard library.
set(TALVO_PRECOMPILED_HEADERS
    <windows.h> <gdiplus.h>
    <algorithm> <cstdint> <functional> <memory> <mutex> <optional> <string> <utility> <vector>)

# Tests and benchmarks add GoogleTest and nlohmann/json; one header serves every test program.
set(TALVO_TEST_PRECOMPILED_HEADERS ${TALVO_PRECOMPILED_HEADERS}
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
    <atomic> <chrono> <filesystem> <fstream> <regex> <sstream> <thread>)
