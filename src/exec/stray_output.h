#pragma once

// During an in-process run that captures output, bytes that reach descriptor 1 without
// passing through a test's capture (C stdio, write(2), programs a test started, threads
// of a test that has ended) go to standard error, and the report goes on through a
// private copy of the real standard output, so nothing a test writes can break one of
// the report's lines. Lasts from the first call to the end of the process: a thread a
// test left behind may write until then, and what the program writes after its run goes
// to standard error too, all of it passed on before the process ends. False when it
// could not be set up, and output goes where it went before.
bool divert_stray_output();

// Passes on what is still waiting to reach standard error, giving up after a moment:
// a thread that writes for ever must not hold up the end of the run.
void pass_on_stray_output();
