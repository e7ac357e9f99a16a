// Drawing particles: the sprite, or a streak while V is held.
#pragma once

class devices;
class landmarks;
class screen;
struct store;
struct verlet;

/// Sets the drawing state every particle is drawn with: additive, blue
/// (100, 100, 255), alpha 1, scale 1.
void particlepen(screen& s);

/// Draws image `blob` at scale 1.5 centred on (x, y) and puts the scale back to
/// 1; draws nothing when `blob` is negative (no image could be made).
void drawsprite(screen& s, float x, float y, int blob);

/// Draws the streak of a particle at (x, y) that was at (ox, oy) the frame
/// before: a line 3 displacements long trailing behind it, and its end pixel.
void drawstreak(screen& s, float x, float y, float ox, float oy);

/// Draws one particle on `s`: additive blue sprite at scale 1.5 centred on it,
/// or, while V is held on `d`, a line 3 displacements long trailing behind it
/// plus its end pixel. `blob` is an image handle from screen::loadimage.
void draw(screen& s, devices& d, const verlet& v, int blob);

/// The drawing sweep: clears every particle's mark and draws the unpinned ones.
void drawall(screen& s, devices& d, store& st, int blob);

/// One frame of the world: the simulation sweep, then the drawing sweep;
/// `watch`, when given, is told when the one ends and the other begins.
void updateall(screen& s, devices& d, store& st, int blob, landmarks* watch = nullptr);
