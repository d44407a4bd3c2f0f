#pragma once

// The shared and global fixtures of this process (<runner/fixture.h>).

// Makes every GLOBAL_FIXTURE not yet made in this process; called at the start of each
// test, in the test, so that a failed one fails it.
void acquire_global_fixtures();

// Destroys the fixtures kept so far, the last made first: the end of this process's run.
void end_shared_fixtures();
