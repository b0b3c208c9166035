// Mapped reads that survive a file shortened under them, for the tools.
//
// Reading a mapped file past an end that another process has moved back
// raises SIGBUS, which ends the program.  A tool installs this guard once at
// start and arms it around its mapped reads: a page that vanishes under an
// armed read is replaced by a page of zeros, the read goes on, and the guard
// remembers it, so the tool can treat the read as failed (one clear error
// line and a nonzero exit, never a signal).  A fault outside an armed read
// keeps the default action.  The check library never does this: it installs
// no handler and maps on its own only what is safe without one.
//
// Where the host has no such handler (Windows, which refuses to shorten a
// file while it is mapped but raises other faults that cannot be resumed
// this way, and hosts without mappings), install() returns false and the
// tool reads instead of mapping.
#ifndef MORVEX_HOST_MAPPING_GUARD_H
#define MORVEX_HOST_MAPPING_GUARD_H

namespace mapping_guard {

// Installs the guard's handler, once per process; false where the host has
// none (the tool then must not map files that may change).
bool install();

// Whether install() succeeded.
bool installed();

// Arms the guard for the reads of its scope and tells whether one of them
// met a vanished page.  Scopes do not nest within a thread; each thread arms
// its own.
class Armed {
public:
    Armed();
    ~Armed();
    Armed(const Armed &) = delete;
    Armed &operator=(const Armed &) = delete;

    // Whether a read since the scope began met a page that had vanished (its
    // bytes were read as zeros).
    bool faulted() const;
};

// For tests: the next armed scope reports a fault whatever its reads meet,
// as if a page had vanished under one of them and read as zeros.  Without a
// guard on the host it does nothing.
void fault_next_scope();

}  // namespace mapping_guard

#endif
