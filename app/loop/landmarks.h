// Where a frame of the game stands, told to whoever watches it: a benchmark's
// stopwatch, a test that counts frames. The game works the same with or without
// a watcher; without one it tells nobody.
#pragma once

class landmarks {
public:
    virtual ~landmarks() = default;

    /// Escape was up: the frame begins, before anything is cleared or drawn.
    virtual void framebegins() {}
    /// Pouring, pulling and the simulation sweep are done; the particles are
    /// drawn next.
    virtual void simulated() {}
    /// The particles and both counters are drawn; the clock is read next for the
    /// frame stamp, then the frame waits for its slot (if it can block).
    virtual void drawn() {}
    /// The frame is about to be shown: right before the screen's present().
    virtual void presenting() {}
    /// Right after the screen's present(): the frame is over.
    virtual void presented() {}
};
