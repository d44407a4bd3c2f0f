#pragma once

// Catches a thread running off the end of its stack (SIGSEGV or SIGBUS near the stack
// pointer), says so on standard error and aborts. Signals whose disposition is no
// longer the default are left alone; any other fault gets the default disposition.
void install_stack_overflow_guard();
