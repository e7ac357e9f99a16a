// The simulation sweep: advances every particle of the store by one frame.
#pragma once

struct store;

/// Each particle in store order takes its motion step (unless pinned) and then its
/// pair rule with every later particle. Leaves every mark cleared.
///
/// What it learns of where the particles are it keeps in s.sweeping for the next
/// call (see sweeper.h); that only saves time, and nothing else outlives the call.
void sweep(store& s);
