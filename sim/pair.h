// The pair rule: push apart inside rad1, pull together inside (rad2, rad3).
#pragma once

struct verlet;

/// Applies the rule between a (whose turn it is; its radii are used) and b.
void pair(verlet& a, verlet& b);
