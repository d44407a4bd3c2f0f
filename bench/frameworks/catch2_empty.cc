// An empty Catch2 executable: main and the runner come from the packaged library
// (Catch2WithMain for version 2, Catch2Main for version 3).
#if __has_include(<catch2/catch.hpp>)
#include <catch2/catch.hpp>
#else
#include <catch2/catch_test_macros.hpp>
#endif
