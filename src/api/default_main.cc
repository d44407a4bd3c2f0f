// The main of a test program that has no main of its own.

#include <runner/test.h>

int main(int argc, char** argv) { return runner::main(argc, argv); }
