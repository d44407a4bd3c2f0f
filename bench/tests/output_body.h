#pragma once

// Writes BENCH_TEST_OUTPUT_BYTES (default 10240) bytes of passing-test output, half
// through std::cout and half through runner::print; false if std::cout failed.
bool write_passing_output(int test);
