// Sprites are procedural shapes drawn in a colour: the game ships no image
// files. Every shape fills the unit square centred on its origin. An
// interface image may instead show a picture downloaded at run time.
#pragma once

#include <memory>
#include <string>

namespace engine {

class Texture;

enum class Shape {
    None,
    Square,
    RoundedSquare,        ///< corners rounded by `Sprite::cornerRadius` (fraction of the size)
    Circle,
    Ring,                 ///< a circle outline, `Sprite::thickness` thick (fraction of the radius)
    SoftCircle,           ///< a disc that fades to transparent at its edge (glows, flashes)
    TriangleBottomLeft,   ///< right-angled, the right angle in the bottom-left corner
    TriangleBottomRight,
    TriangleTopLeft,
    TriangleTopRight,
    Star,                 ///< five-pointed
    Diamond,              ///< a gem: rhombus with a facet line
    RoundedFrame,         ///< a rounded square outline, `thickness` thick
    IconPause,            ///< two bars
    IconPlay,             ///< a right-pointing triangle
    IconArrowDown,        ///< an arrow pointing down (call the balls home)
    IconHome,
    IconRetry,            ///< a circular arrow
    IconSound,
    IconLock,
    IconPlus,
    IconBolt,             ///< a lightning bolt (lasers)
    IconSpiral,           ///< a four-armed pinwheel (rotators)
    IconCross,            ///< an X
    IconBomb,             ///< a round bomb with a fuse
    Ribbon,               ///< a banner: a band over two notched tails a shade darker
    IconVideo,            ///< a film camera (watch a video)
    StarOutline,          ///< a five-pointed star's outline (a star not earned)
    IconSoundOff,         ///< a speaker with a cross
    IconGear,             ///< a cog wheel (settings)
    IconTrophy,           ///< a cup on a stand (leaderboard)
    IconGrid,             ///< four squares (more games)
    IconPower,            ///< a power symbol (quit)
    IconQuestion,         ///< a question mark (how to play)
    IconFastForward,      ///< two right-pointing triangles (the volley at a higher speed)
};

/// What a SpriteRenderer or an Image draws.
struct Sprite {
    Shape shape = Shape::Square;
    float cornerRadius = 0.18f;  ///< RoundedSquare/RoundedFrame: corner radius as a fraction of the smaller side
    float thickness = 0.2f;      ///< Ring/RoundedFrame: line thickness as a fraction of the radius/side
    std::string name;            ///< for debugging and dumps
    /// When set, an Image draws this whole picture, tinted by its colour, in place of the shape.
    std::shared_ptr<const Texture> texture;
};

}  // namespace engine
