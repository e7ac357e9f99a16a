// The simulation sweep: advances every particle of the store by one frame.
#pragma once

struct store;

/// Each particle in store order takes its motion step (unless pinned) and then its
/// pair rule with every later particle. Leaves every mark cleared.
void sweep(store& s);
