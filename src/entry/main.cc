#include "entry/run_harness.h"
#include "entry/runtime_start.h"
#include "entry/test_registry.h"

namespace {

void program_main() { run_harness(registered_tests()); }

}  // namespace

int main(int argc, char** argv) { return runtime_start(argc, argv, &program_main); }
