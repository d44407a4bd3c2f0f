/*
 * Hands out one shared reader of the process's variables, built on first use.
 */
#include "common/environment.h"

const Environment& process_environment() {
  static const ProcessEnvironment environment;
  return environment;
}
