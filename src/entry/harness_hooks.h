#pragma once

// While output is captured, fatal errors go through the harness's report hook, which
// first hands a test's captured output to standard output when the error cannot unwind.
void install_harness_hooks();

// Makes the default fatal-error report active again.
void restore_default_report_hook();
