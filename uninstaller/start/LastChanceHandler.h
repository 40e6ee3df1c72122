#pragma once

// The handler of last resort for a fault or an exception that nothing else catches (an
// unhandled SEH exception, or std::terminate): it writes one Error line with the code and
// the faulting module and offset, writes the log out before going on, and in a quiet run ends
// the process with 1603. A quiet run also tells Windows to show no fault or critical-error box.
// Call once, as soon as the options are known.
void installLastChanceHandler(bool quiet);
