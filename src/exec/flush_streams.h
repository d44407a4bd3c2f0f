#pragma once

// Sends what std::cout, std::cerr, std::clog and C's stdout and stderr hold to their
// descriptors, so that what comes next on a descriptor comes after it.
void flush_standard_streams();
