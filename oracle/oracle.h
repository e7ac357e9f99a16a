// A literal, obviously correct simulation sweep, kept as the reference the fast
// sweep must match bit for bit. Slow on purpose: it visits every pair.
#pragma once

struct store;
struct verlet;

namespace oracle {
void update(verlet& p);
void pair(verlet& a, verlet& b);
/// Visits all n*n (a, b) combinations, pairing only unmarked b; leaves marks set.
void sweep(store& s);
/// Clears the marks, as the drawing sweep does.
void unmark(store& s);
/// The pointer's pull, literally, leaving a particle at the point alone.
void pull(verlet& p, float px, float py);
}  // namespace oracle
