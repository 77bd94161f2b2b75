// The scene of the volley benchmarks, kept running between the cases that share it: level 1 is
// six full rows of bricks that no volley breaks, over three empty rows; the
// floor is closed (its "bottom" tag taken off) so every released ball keeps
// bouncing; the balls are aimed and released by the game itself (a press a
// little right of vertical and a release, as a player would), and the scene
// is ready once the last ball is out and has flown one more second. The
// release always runs on the swept path, which is quick; a case then picks its own.
#pragma once

#include <string>

namespace bench {

class VolleyScene {
public:
    /// The volley of `balls` with every ball up, started unless it already runs.
    static bool Ensure(int balls, std::string& failure);
    /// A fresh volley of `balls` with every ball up, whatever runs now.
    static bool Start(int balls, std::string& failure);
    /// Ends the game and removes the scene's level texts.
    static void Stop();
    /// Balls in flight now (active and not sliding home).
    static int BallsUp();
    /// Number of balls of the running volley (0 when none runs).
    static int balls();
};

}  // namespace bench
