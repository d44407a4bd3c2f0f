#pragma once

// What a worker process keeps the same for every test it runs: standard descriptors
// pointing where the run set them, no signal blocked, the dispositions it started with,
// the working directory.
// Checking all of that after each test would cost system calls for every test, so the
// program's own calls that change it say so here, and the worker puts things back only
// after a test that did.

// A test changed the standard descriptors (closed or redirected 0, 1 or 2).
void note_descriptors_changed();
// A test changed the signal mask or a signal's disposition. Called before the change.
void note_signals_changed();
// `snapshot` runs once, in the first note_signals_changed after this call, before that
// change is made (null disarms it): reading every disposition costs a system call each,
// which a worker pays only when a test is about to change one.
void before_first_signal_change(void (*snapshot)());
// A test changed the working directory. Called before the change.
void note_directory_changed();
// As before_first_signal_change, for the working directory: a worker opens it only when
// a test is about to leave it.
void before_first_directory_change(void (*snapshot)());

// Whether the last test changed them; asking clears the note.
bool take_descriptors_changed();
bool take_signals_changed();
bool take_directory_changed();
