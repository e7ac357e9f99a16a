/*
 * Hands both positions to pairrule::apply by reference, rebuilding a's radii each call.
 */
#include "sim/pair.h"

#include "sim/pairrule.h"
#include "sim/verlet.h"

void pair(verlet& a, verlet& b) {
    pairrule::apply(a.x, a.y, a.fixed != 0, pairrule::radii(a.rad1, a.rad2, a.rad3), b.x, b.y,
                    b.fixed != 0);
}
