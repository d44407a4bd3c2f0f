#pragma once

// While output is captured, fatal errors go through the harness's report hook: raised
// inside a test, the report becomes part of that test's output; when the error cannot
// unwind, the test's captured output goes to standard output before the report.
void install_harness_hooks();

// Makes the default fatal-error report active again.
void restore_default_report_hook();
