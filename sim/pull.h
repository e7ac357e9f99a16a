// The pointer's pull on a particle.
#pragma once

struct verlet;

/// Adds 0.2 px/frame of velocity towards (px, py), whatever the distance.
/// A particle exactly at the point has no direction and is left alone.
void pull(verlet& p, float px, float py);
