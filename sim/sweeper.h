// What the simulation sweep keeps from one call to the next, and the memory it
// works in. Every store has one, store::sweeping; nothing but the sweep needs
// to touch it.
//
// Contract: it holds only what the last sweep of its store saw, the cell each
// particle was in, as strips of bits, so that the next sweep mends what moved
// instead of sorting every particle again. The next sweep checks every
// particle against it first, so particles may be moved, pinned, marked or
// added between sweeps: what it holds changes how long a sweep takes, never
// what it gives. It is made empty with its store and freed with it; a store
// moved from has an empty one again.
#pragma once

#include <memory>

struct sweeper {
    sweeper();
    ~sweeper();
    sweeper(sweeper&& other) noexcept;
    sweeper& operator=(sweeper&& other) noexcept;

    struct memory;
    std::unique_ptr<memory> kept;  ///< allocated by the first sweep
};
