/*
 * Draws the nine tutorial pages as still pictures made of plain UI shapes and texts; no game piece
 * is used. BuildTutorialSlides runs one builder per page. Each builder calls Slide for the
 * heading, board and caption, gets the board back through a pointer, and places bricks, balls,
 * dots and arrows on it with the small helpers. Positions count from the parent's centre, so the
 * board spans -260 to 260 across and -210 to 210 up. No drawing order is passed, so what lies
 * behind is added first. Pages start hidden and hang under the given frame.
 */
#include "scenes/tutorial_slides.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "scenes/scene_kit.h"

namespace brickvolley::scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Shape;
using engine::Vec2;
namespace palette = kit::palette;

// The pieces look as they do on the board.
constexpr Color kBlue = Color::Rgb(0x3a86ff);
// These brick colours repeat values from SetBrickColors in the piece templates. Nothing links the
// two lists, so change them together.
constexpr Color kGreen = Color::Rgb(0x2a9d8f);
constexpr Color kPurple = Color::Rgb(0x8338ec);
constexpr Color kOrange = Color::Rgb(0xfb8500);
constexpr Color kRed = Color::Rgb(0xe63946);
constexpr Color kBombBase = Color::Rgb(0x2b2d42);
constexpr Color kBombMark = Color::Rgb(0xff6b35);
constexpr Color kLaser = Color::Rgb(0x4cc9f0);
constexpr Color kPlus = Color::Rgb(0x80ed99);
constexpr Color kRotator = Color::Rgb(0xc77dff);

// Seven columns of this width take 434 of the board's 520. Their centres run from -186 to 186,
// which is where the -186 in several slides comes from; rows of five start at -124.
constexpr float kCell = 62.0f;
constexpr float kBoardWidth = 520.0f;
constexpr float kBoardHeight = 420.0f;
// 34 above the board's lower edge at -210, which leaves room for a ball and the floor line under
// it.
constexpr float kLaunchY = -176.0f;

// The base of the drawing helpers. It returns the image so that the caller can set a corner radius
// or thickness, or hang further parts under its object.
engine::Image& Box(GameObject& parent, const std::string& name, Vec2 at, Vec2 size, Shape shape, Color color) {
    GameObject& element = kit::Ui(name, parent, {0.5f, 0.5f}, at, size);
    return kit::AddImage(element, shape, color);
}

engine::Text& Label(GameObject& parent, const std::string& text, Vec2 at, Vec2 size, float fontSize, Color color) {
    GameObject& element = kit::Ui("Label", parent, {0.5f, 0.5f}, at, size);
    return kit::AddText(element, text, fontSize, color);
}

// The number is a child of the face, so its position {} means the middle of the brick. The face is
// 4 smaller than the cell, which leaves a thin gap between neighbours.
void Brick(GameObject& board, Vec2 at, int number, Color color) {
    engine::Image& face = Box(board, "Brick", at, {kCell - 4.0f, kCell - 4.0f}, Shape::RoundedSquare, color);
    face.sprite.cornerRadius = 0.16f;
    Label(face.gameObject(), std::to_string(number), {}, {kCell, kCell}, 28.0f, palette::kText);
}

// A lower `alpha` marks a place where a ball will or may come, not one where it is now.
void Ball(GameObject& board, Vec2 at, float alpha = 1.0f) {
    Box(board, "Ball", at, {18.0f, 18.0f}, Shape::Circle, palette::kBall.WithAlpha(alpha));
}

void Dots(GameObject& board, Vec2 from, Vec2 to, float alpha = 0.85f) {
    const Vec2 along = to - from;
    // One dot for each full 20 of length. A line shorter than that gives 0, and then the loop does
    // not run and the division by `count` is not reached.
    const int count = static_cast<int>(along.Length() / 20.0f);
    // Counting from 1 keeps `from` free for the ball and puts the last dot exactly on `to`. From
    // {-40, -176} to {250, 40} the length is about 361.6, so 18 dots stand about 20.1 apart.
    for (int dot = 1; dot <= count; ++dot) {
        Box(board, "Dot", from + along * (static_cast<float>(dot) / static_cast<float>(count)), {7.0f, 7.0f},
            Shape::Circle, palette::kBall.WithAlpha(alpha));
    }
}

// An arrow head pointing along `degrees` (0 is to the right).
void Arrowhead(GameObject& board, Vec2 at, float degrees, Color color, float size = 30.0f) {
    engine::Image& head = Box(board, "Arrow", at, {size, size}, Shape::IconPlay, color);
    head.gameObject().transform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
}

// The head is centred on `to`, so its tip goes 15 beyond that point. Leave room for it when
// placing an arrow.
void Arrow(GameObject& board, Vec2 from, Vec2 to, Color color) {
    const Vec2 along = to - from;
    const float length = along.Length();
    // atan2 also copes with upright arrows, where y / x would divide by zero: straight up gives 90
    // and straight down -90.
    const float degrees = std::atan2(along.y, along.x) * 180.0f / 3.14159265f;
    // The shaft covers the first nine tenths of the way, so its middle is at 0.45. For a length of
    // 48 it is 43.2 long and ends under the head instead of showing past the tip.
    engine::Image& shaft = Box(board, "Shaft", from + along * 0.45f, {length * 0.9f, 8.0f}, Shape::Square, color);
    shaft.gameObject().transform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
    Arrowhead(board, to, degrees, color);
}

void Touch(GameObject& board, Vec2 at) {
    Box(board, "Glow", at, {90.0f, 90.0f}, Shape::SoftCircle, palette::kBall.WithAlpha(0.35f));
    Box(board, "Finger", at, {54.0f, 54.0f}, Shape::Ring, palette::kBall.WithAlpha(0.9f)).sprite.thickness = 0.2f;
}

// `row` picks the mark: two bars for a row bomb, a ring for a square one. The other two kinds of
// bomb are not drawn in the tutorial.
void Bomb(GameObject& board, Vec2 at, int number, bool row) {
    engine::Image& base = Box(board, "Bomb", at, {kCell - 4.0f, kCell - 4.0f}, Shape::RoundedSquare, kBombBase);
    base.sprite.cornerRadius = 0.16f;
    GameObject& brick = base.gameObject();
    Box(brick, "Frame", {}, {kCell - 4.0f, kCell - 4.0f}, Shape::RoundedFrame, kBombMark).sprite.thickness = 0.08f;
    if (row) {
        // The bars leave the middle free, from y = -16 to 14, so that the number can be read
        // between them.
        Box(brick, "Mark", {0.0f, 17.0f}, {48.0f, 6.0f}, Shape::Square, kBombMark.WithAlpha(0.6f));
        Box(brick, "Mark", {0.0f, -19.0f}, {48.0f, 6.0f}, Shape::Square, kBombMark.WithAlpha(0.6f));
    } else {
        Box(brick, "Ring", {}, {46.0f, 46.0f}, Shape::Ring, kBombMark.WithAlpha(0.6f)).sprite.thickness = 0.12f;
    }
    Label(brick, std::to_string(number), {}, {kCell, kCell}, 26.0f, palette::kText);
}

// Unlike in Bomb, the three parts are siblings on the board at the same point, so each needs `at`.
void Laser(GameObject& board, Vec2 at) {
    Box(board, "Body", at, {40.0f, 40.0f}, Shape::Circle, Color::Rgb(0x0b3d5c));
    Box(board, "Rim", at, {40.0f, 40.0f}, Shape::Ring, kLaser).sprite.thickness = 0.16f;
    Box(board, "Bolt", at, {22.0f, 22.0f}, Shape::IconBolt, kLaser);
}

// A slide: its heading, the little board its picture stands on, and the text under it.
GameObject& Slide(GameObject& frame, int number, const std::string& heading, const std::string& caption,
                  GameObject** board) {
    // The last argument creates the page hidden. `number` goes only into the name, such as "tut3";
    // the place in the returned list is set separately in BuildTutorialSlides.
    GameObject& slide = kit::Ui("tut" + std::to_string(number), frame, {0.5f, 0.5f}, {}, {580.0f, 680.0f}, false);
    Label(slide, heading, {0.0f, 298.0f}, {560.0f, 56.0f}, 42.0f, palette::kGold);
    GameObject& area = kit::Ui("Board", slide, {0.5f, 0.5f}, {0.0f, 50.0f}, {kBoardWidth, kBoardHeight});
    kit::AddImage(area, Shape::RoundedSquare, Color::Rgb(0x11121c)).sprite.cornerRadius = 0.04f;
    // The walls are 6 wide and set in by 3, so their outer sides lie on the board's edge and their
    // inner sides at 254. Bounce points in the slides use x = 250 for that reason.
    Box(area, "WallLeft", {-kBoardWidth * 0.5f + 3.0f, 0.0f}, {6.0f, kBoardHeight - 20.0f}, Shape::Square,
        palette::kWall);
    Box(area, "WallRight", {kBoardWidth * 0.5f - 3.0f, 0.0f}, {6.0f, kBoardHeight - 20.0f}, Shape::Square,
        palette::kWall);
    // The caption reaches from -160 down to -330 and the board's lower edge is at 50 - 210 = -160,
    // so they just touch. A taller board needs the caption moved.
    GameObject& text = kit::Ui("Caption", slide, {0.5f, 0.5f}, {0.0f, -245.0f}, {540.0f, 170.0f});
    engine::Text& words = kit::AddText(text, caption, 27.0f, palette::kText);
    // The captions are whole sentences, far wider than 540 at this size, and need the line breaks.
    words.wrap = true;
    words.bold = false;
    *board = &area;
    return slide;
}

GameObject& AimSlide(GameObject& frame) {
    GameObject* board = nullptr;
    GameObject& slide = Slide(frame, 1, "Aim",
                              "Press on the board and drag up to aim. The dotted line shows where the balls go and "
                              "their first bounce. The slider under the board aims too.",
                              &board);
    // One number per column; the length must match the loop below.
    const int numbers[] = {2, 4, 3, 5, 1, 2, 3};
    for (int column = 0; column < 7; ++column) {
        Brick(*board, {-186.0f + kCell * static_cast<float>(column), 160.0f}, numbers[column],
              column % 2 == 0 ? kBlue : kGreen);
    }
    const Vec2 launch{-40.0f, kLaunchY};
    const Vec2 wall{250.0f, 40.0f};
    Dots(*board, launch, wall);
    // The path after the bounce is dimmer and ends at y = 132, just at the underside of the brick
    // row (160 - 29 = 131), where the faint ball marks the next hit.
    Dots(*board, wall, {150.0f, 132.0f}, 0.5f);
    Ball(*board, {150.0f, 132.0f}, 0.45f);
    Ball(*board, launch);
    Touch(*board, {60.0f, -70.0f});
    // Points up into the finger mark, to show the direction of the drag.
    Arrow(*board, {60.0f, -150.0f}, {60.0f, -104.0f}, palette::kTextDim);
    return slide;
}

GameObject& VolleySlide(GameObject& frame) {
    GameObject* board = nullptr;
    GameObject& slide = Slide(frame, 2, "Fire the volley",
                              "Let go to fire. The balls leave one after another and bounce off the walls and "
                              "the bricks. The first ball back marks the next launch point.",
                              &board);
    const int numbers[] = {3, 6, 2, 4, 5, 1, 3};
    for (int column = 0; column < 7; ++column) {
        Brick(*board, {-186.0f + kCell * static_cast<float>(column), 160.0f}, numbers[column],
              column % 2 == 0 ? kPurple : kBlue);
    }
    const Vec2 launch{-60.0f, kLaunchY};
    const Vec2 wall{250.0f, 60.0f};
    for (int ball = 0; ball < 6; ++ball) {
        // Puts six balls on one line to the wall, at 12, 27, 42, 57, 72 and 87 percent of the way.
        // The even steps show that they leave one after another.
        Ball(*board, launch + (wall - launch) * (0.12f + 0.15f * static_cast<float>(ball)));
    }
    Ball(*board, {200.0f, 110.0f});
    Ball(*board, {150.0f, 136.0f});
    Ball(*board, launch);
    // Fixed text that stands for the size of the volley; it does not count the balls drawn here.
    Label(*board, "x12", {-60.0f, kLaunchY + 34.0f}, {120.0f, 36.0f}, 26.0f, palette::kText);
    // The line lies 14 below the launch point and a ball reaches down 9, so the ball at rest stays
    // just clear of it.
    Box(*board, "Floor", {0.0f, kLaunchY - 14.0f}, {kBoardWidth - 20.0f, 3.0f}, Shape::Square, palette::kWall);
    return slide;
}

GameObject& BricksSlide(GameObject& frame) {
    GameObject* board = nullptr;
    GameObject& slide = Slide(frame, 3, "Bricks and numbers",
                              "Every hit takes one off a brick's number; at zero the brick breaks. Break every "
                              "brick of the level to win. A high score earns up to three stars.",
                              &board);
    // One brick shown at three moments from left to right, 3, 2 and 1, and then as a burst. The
    // arrows stand for one hit each.
    Brick(*board, {-190.0f, 60.0f}, 3, kBlue);
    Arrow(*board, {-148.0f, 60.0f}, {-100.0f, 60.0f}, palette::kTextDim);
    Brick(*board, {-50.0f, 60.0f}, 2, kGreen);
    Arrow(*board, {-8.0f, 60.0f}, {40.0f, 60.0f}, palette::kTextDim);
    Brick(*board, {90.0f, 60.0f}, 1, kRed);
    Arrow(*board, {132.0f, 60.0f}, {180.0f, 60.0f}, palette::kTextDim);
    Box(*board, "Burst", {220.0f, 60.0f}, {80.0f, 80.0f}, Shape::SoftCircle, Color::Rgb(0xfff1c1));
    for (int shard = 0; shard < 4; ++shard) {
        const float x = shard % 2 == 0 ? -22.0f : 22.0f;
        const float y = shard < 2 ? 22.0f : -22.0f;
        // The shards take the red of the last brick, so the burst reads as that brick breaking.
        Box(*board, "Shard", {220.0f + x, 60.0f + y}, {14.0f, 14.0f}, Shape::RoundedSquare, kRed);
    }
    Dots(*board, {-190.0f, kLaunchY}, {-190.0f, 26.0f});
    Ball(*board, {-190.0f, kLaunchY});
    for (int star = 0; star < 3; ++star) {
        // Two stars are full and the third is an outline, which shows that a win can earn fewer
        // than three.
        Box(*board, "Star", {-50.0f + 50.0f * static_cast<float>(star), 176.0f}, {40.0f, 40.0f},
            star < 2 ? Shape::Star : Shape::StarOutline, palette::kGold);
    }
    return slide;
}

GameObject& BombsSlide(GameObject& frame) {
    GameObject* board = nullptr;
    GameObject& slide = Slide(frame, 4, "Bombs",
                              "Bricks with orange marks are bombs. When one breaks it destroys every brick in its "
                              "row, its column, both, or the square around it, whatever their numbers.",
                              &board);
    // Added before the bricks so that it lies behind them. It is one cell high and nearly as wide
    // as the board, like the row it stands for.
    Box(*board, "Blast", {0.0f, 120.0f}, {kBoardWidth - 20.0f, kCell}, Shape::Square, kBombMark.WithAlpha(0.3f));
    // The 0 only holds the place of column 2, where the bomb is drawn instead; it never appears.
    const int numbers[] = {9, 12, 0, 7, 15};
    for (int column = 0; column < 5; ++column) {
        const Vec2 at{-124.0f + kCell * static_cast<float>(column), 120.0f};
        if (column == 2) {
            // The bomb shows 1, so the next hit sets it off, while its neighbours have high
            // numbers to show that the blast ignores them.
            Bomb(*board, at, 1, true);
        } else {
            Brick(*board, at, numbers[column], column % 2 == 0 ? kOrange : kRed);
        }
    }
    Box(*board, "SquareBlast", {0.0f, -70.0f}, {kCell * 3.0f, kCell * 3.0f}, Shape::RoundedSquare,
        kBombMark.WithAlpha(0.22f));
    const int around[] = {8, 5, 11, 6, 0, 9, 4, 10, 7};
    for (int cell = 0; cell < 9; ++cell) {
        // Cells count from the top left, three to a row. Cell 5 is column 2 of row 1: x = -62 +
        // 124 = 62 and y = -70 + 62 - 62 = -70.
        const Vec2 at{-kCell + kCell * static_cast<float>(cell % 3), -70.0f + kCell - kCell * static_cast<float>(cell / 3)};
        if (cell == 4) {
            Bomb(*board, at, 1, false);
        } else if (cell % 2 == 0) {
            // The even cells are the four corners once the middle is taken by the bomb. The sides
            // stay empty, so the tinted area shows through.
            Brick(*board, at, around[cell], kPurple);
        }
    }
    return slide;
}

GameObject& LasersSlide(GameObject& frame) {
    GameObject* board = nullptr;
    GameObject& slide = Slide(frame, 5, "Lasers",
                              "A ball that passes a laser fires its beams: every brick in the beam's row or column "
                              "loses one. It fires for every ball, then leaves at the end of the turn.",
                              &board);
    Box(*board, "Beam", {0.0f, 90.0f}, {kBoardWidth - 20.0f, 14.0f}, Shape::Square, kLaser.WithAlpha(0.55f));
    Box(*board, "BeamGlow", {0.0f, 90.0f}, {kBoardWidth - 20.0f, 44.0f}, Shape::Square, kLaser.WithAlpha(0.15f));
    const int numbers[] = {4, 2, 0, 6, 3, 5};
    for (int column = 0; column < 6; ++column) {
        // Columns are 80 apart here instead of 62, so the beam stays visible in the gaps of 22
        // between the bricks.
        const Vec2 at{-200.0f + 80.0f * static_cast<float>(column), 90.0f};
        // Column 2 lies at x = -40, which is where the laser is drawn after the loop. Move the two
        // together.
        if (column == 2) continue;
        Brick(*board, at, numbers[column], column % 2 == 0 ? kBlue : kGreen);
        Label(*board, "-1", at + Vec2{0.0f, 50.0f}, {60.0f, 30.0f}, 24.0f, kLaser);
    }
    Laser(*board, {-40.0f, 90.0f});
    // Ends at y = 70, the lower edge of the laser's body (90 - 20), so the line seems to run into
    // it.
    Dots(*board, {-120.0f, kLaunchY}, {-40.0f, 70.0f});
    Ball(*board, {-120.0f, kLaunchY});
    return slide;
}

GameObject& ExtraBallsSlide(GameObject& frame) {
    GameObject* board = nullptr;
    GameObject& slide = Slide(frame, 6, "Extra balls",
                              "Touch a green ring with a ball to collect it: every volley from then on has one "
                              "ball more.",
                              &board);
    const Vec2 ring{60.0f, 60.0f};
    Box(*board, "Ring", ring, {64.0f, 64.0f}, Shape::Ring, kPlus).sprite.thickness = 0.14f;
    Box(*board, "RingBall", ring, {26.0f, 26.0f}, Shape::Circle, palette::kBall);
    Box(*board, "Plus", ring + Vec2{24.0f, 24.0f}, {22.0f, 22.0f}, Shape::IconPlus, kPlus);
    // The end point is about 30 from the middle of the ring, whose radius is 32, so the last dot
    // lands on its rim.
    Dots(*board, {-40.0f, kLaunchY}, ring + Vec2{-10.0f, -28.0f});
    Ball(*board, {-40.0f, kLaunchY});
    // The two counts are fixed texts; together with the arrow they show a volley of five growing
    // by one.
    Label(*board, "x5", {96.0f, -120.0f}, {100.0f, 50.0f}, 40.0f, palette::kTextDim);
    Arrow(*board, {136.0f, -120.0f}, {176.0f, -120.0f}, kPlus);
    Label(*board, "x6", {216.0f, -120.0f}, {100.0f, 50.0f}, 40.0f, kPlus);
    for (int column = 0; column < 5; ++column) {
        Brick(*board, {-124.0f + kCell * static_cast<float>(column), 160.0f}, 3 + column, kPurple);
    }
    return slide;
}

GameObject& RotatorsSlide(GameObject& frame) {
    GameObject* board = nullptr;
    GameObject& slide = Slide(frame, 7, "Rotators",
                              "A rotator throws every ball that enters it off in a new, random direction upward. "
                              "It leaves at the end of the turn.",
                              &board);
    const Vec2 at{0.0f, 0.0f};
    Box(*board, "Disc", at, {76.0f, 76.0f}, Shape::Circle, kRotator.WithAlpha(0.25f));
    Box(*board, "Spiral", at, {64.0f, 64.0f}, Shape::IconSpiral, kRotator);
    Dots(*board, {-150.0f, kLaunchY}, at + Vec2{-20.0f, -34.0f});
    Ball(*board, {-150.0f, kLaunchY});
    // All three ends lie above the middle, in line with the caption's upward throw. A new one must
    // not equal `at`, since its direction is normalized below.
    const Vec2 ways[] = {{-200.0f, 170.0f}, {40.0f, 190.0f}, {230.0f, 120.0f}};
    for (const Vec2& way : ways) {
        const Vec2 start = at + (way - at).Normalized() * 46.0f;
        Dots(*board, start, way, 0.45f);
        // Lines and balls are faint because these are possible ways out; one ball takes only one
        // of them.
        Ball(*board, way, 0.6f);
    }
    return slide;
}

GameObject& DangerSlide(GameObject& frame) {
    GameObject* board = nullptr;
    GameObject& slide = Slide(frame, 8, "The danger line",
                              "After every turn the bricks move down one row and a new row comes in at the top. "
                              "Do not let a brick reach the red line!",
                              &board);
    // The warning glow, the line and the lower bricks are all placed from this value, so the group
    // moves as one.
    const float lineY = -110.0f;
    Box(*board, "Warning", {0.0f, lineY}, {kBoardWidth - 20.0f, 60.0f}, Shape::SoftCircle, palette::kDanger.WithAlpha(0.5f));
    Box(*board, "Line", {0.0f, lineY}, {kBoardWidth - 20.0f, 4.0f}, Shape::Square, palette::kDanger);
    // In both lists 0 means an empty cell, and no brick is drawn for it.
    const int top[] = {5, 0, 3, 7, 0, 2, 4};
    const int low[] = {0, 6, 0, 0, 1, 0, 0};
    for (int column = 0; column < 7; ++column) {
        const float x = -186.0f + kCell * static_cast<float>(column);
        if (top[column] != 0) Brick(*board, {x, 150.0f}, top[column], kBlue);
        // These bricks reach down to -76 - 29 = -105, just above the line at -110. One more row
        // down, 62, would take them across it.
        if (low[column] != 0) Brick(*board, {x, lineY + 34.0f}, low[column], kRed);
    }
    Arrow(*board, {200.0f, 40.0f}, {200.0f, -20.0f}, palette::kTextDim);
    Arrow(*board, {-200.0f, 40.0f}, {-200.0f, -20.0f}, palette::kTextDim);
    Ball(*board, {0.0f, kLaunchY});
    return slide;
}

GameObject& ContinuesSlide(GameObject& frame) {
    GameObject* board = nullptr;
    GameObject& slide = Slide(frame, 9, "Continues",
                              "Out of room? Watch a video or pay diamonds to push the bricks back up three rows. "
                              "Up to three times a level: for 5, then 15, then 30 diamonds.",
                              &board);
    // Kept in step by hand with the prices named in the caption and with the three rounds of the
    // loop.
    const char* prices[] = {"5", "15", "30"};
    for (int offer = 0; offer < 3; ++offer) {
        const float x = -170.0f + 170.0f * static_cast<float>(offer);
        engine::Image& card = Box(*board, "Offer", {x, 80.0f}, {150.0f, 190.0f}, Shape::RoundedSquare, palette::kPanel);
        card.sprite.cornerRadius = 0.12f;
        // These endings work for 1, 2 and 3 only; a fourth offer would read "4rd".
        Label(card.gameObject(), std::to_string(offer + 1) + (offer == 0 ? "st" : offer == 1 ? "nd" : "rd"),
              {0.0f, 66.0f}, {140.0f, 36.0f}, 28.0f, palette::kTextDim);
        // Only the first card offers the video as well as diamonds; the other two leave this space
        // empty.
        if (offer == 0) {
            engine::Image& video = Box(card.gameObject(), "Video", {0.0f, 14.0f}, {70.0f, 50.0f}, Shape::RoundedSquare,
                                       palette::kDanger);
            video.sprite.cornerRadius = 0.25f;
            Box(video.gameObject(), "Play", {}, {24.0f, 24.0f}, Shape::IconPlay, palette::kText);
            Label(card.gameObject(), "or", {0.0f, -26.0f}, {80.0f, 30.0f}, 22.0f, palette::kTextDim);
        }
        Box(card.gameObject(), "Gem", {-22.0f, -62.0f}, {30.0f, 30.0f}, Shape::Diamond, palette::kAccent);
        Label(card.gameObject(), prices[offer], {18.0f, -62.0f}, {60.0f, 36.0f}, 30.0f, palette::kText);
    }
    for (int column = 0; column < 5; ++column) {
        Brick(*board, {-124.0f + kCell * static_cast<float>(column), -120.0f}, 2 + column * 2, kRed);
    }
    // The arrows stand outside the brick row, which ends at 153 on each side, and point up to show
    // the bricks being pushed back.
    Arrow(*board, {-224.0f, -150.0f}, {-224.0f, -60.0f}, palette::kAccent);
    Arrow(*board, {224.0f, -150.0f}, {224.0f, -60.0f}, palette::kAccent);
    return slide;
}

}  // namespace

// Braces run the builders from left to right, so the pages join the frame in the order 1 to 9. The
// list must keep the order of the numbers the builders pass to Slide. The pointers refer to
// children of `frame` and are of no use once it is gone.
TutorialSlides BuildTutorialSlides(GameObject& frame) {
    return {&AimSlide(frame),      &VolleySlide(frame),     &BricksSlide(frame),
            &BombsSlide(frame),    &LasersSlide(frame),     &ExtraBallsSlide(frame),
            &RotatorsSlide(frame), &DangerSlide(frame),     &ContinuesSlide(frame)};
}

}  // namespace brickvolley::scenes
