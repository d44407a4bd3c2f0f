#include "entry/test_registry.h"

TestRegistry registered_tests() { return {}; }
