// Drawing particles: the sprite, or a streak while V is held.
#pragma once

class platform;
struct store;
struct verlet;

/// Draws one particle: additive blue sprite at scale 1.5 centred on it, or, while
/// V is held, a line 3 displacements long trailing behind it plus its end pixel.
/// `blob` is an image handle from platform::loadimage.
void draw(platform& p, const verlet& v, int blob);

/// The drawing sweep: clears every particle's mark and draws the unpinned ones.
void drawall(platform& p, store& s, int blob);

/// One frame of the world: the simulation sweep, then the drawing sweep.
void updateall(platform& p, store& s, int blob);
