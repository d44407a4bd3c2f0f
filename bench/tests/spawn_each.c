// Starts a test program once per test, as a harness that gives every test a process of
// its own would: each start runs one named test in the foreground (__TEST_INVOKE=NAME).
//
//   spawn_each PROGRAM JOBS NAME...
//
// Keeps up to JOBS starts running at once; exits 1 if a start fails or a test does not
// pass (exit status 0). Standard output and error of the tests go to /dev/null.
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static char** environment_with(const char* name) {
  size_t count = 0;
  while (environ[count] != NULL) ++count;
  char** variables = calloc(count + 2, sizeof *variables);
  char* invoke = malloc(strlen(name) + sizeof "__TEST_INVOKE=");
  if (variables == NULL || invoke == NULL) return NULL;
  strcpy(invoke, "__TEST_INVOKE=");
  strcat(invoke, name);
  memcpy(variables, environ, count * sizeof *variables);
  variables[count] = invoke;
  return variables;
}

static int wait_one(void) {
  int status;
  if (wait(&status) == -1) return 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "spawn_each: a test did not pass (status %d)\n", status);
    return 0;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: spawn_each PROGRAM JOBS NAME...\n");
    return 2;
  }
  const char* program = argv[1];
  const int jobs = atoi(argv[2]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  int running = 0, ok = 1;
  for (int i = 3; i < argc; ++i) {
    if (running == jobs) {
      ok &= wait_one();
      --running;
    }
    char** variables = environment_with(argv[i]);
    char* arguments[] = {(char*)program, NULL};
    pid_t pid;
    if (variables == NULL || posix_spawn(&pid, program, &actions, NULL, arguments, variables) != 0) {
      fprintf(stderr, "spawn_each: cannot start %s\n", program);
      return 1;
    }
    size_t last = 0;
    while (variables[last + 1] != NULL) ++last;
    free(variables[last]);
    free(variables);
    ++running;
  }
  while (running-- > 0) ok &= wait_one();
  return ok ? 0 : 1;
}
