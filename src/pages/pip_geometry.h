#pragma once
// The picture-in-picture editor's model: the output picture is a box of 2940 x 2210 twips, the
// shrunk picture an image inside it. Presses, moves, preset boxes, size options and random ticks
// move or size the image and give the writes they make (218 and 219 for the centre, 135 for the
// size, all in percent). The window only turns mouse positions into twips and draws the image.

#include "page_rules.h"
#include "records.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pages {

constexpr double PipSW = 2940; // width of the output picture, twips
constexpr double PipSH = 2210; // height of the output picture, twips

// The whole number nearest to v, an exact half going to the even neighbour.
int roundEven(double v);

struct PipImage {
    double Left = 720;
    double Top = 600;
    double Width = 1425;
    double Height = 1095;
};

// Size options.
enum PipSize { FreeSize = 0, TwoByTwo = 1, FourByFour = 2, Fullscreen = 3 };

class PipGeometry {
public:
    PipImage image;
    bool moving = false;
    bool sizing = false;
    int16_t downX = 0;
    int16_t downY = 0;

    // Centre values (218 then 219) and the size value (135) of the image as it stands.
    std::vector<Write> centreWrites() const;
    Write sizeWrite() const;

    // A press at x, y inside the image: true when it starts a resize (the bottom-right tenth in
    // both directions, strict comparisons), false for a move.
    bool press(double x, double y);
    // A move of the pointer to x, y inside the image. With no button held the drag is over: the
    // flags are cleared and nothing is written.
    std::vector<Write> move(double x, double y, bool buttonHeld);
    void release() { moving = sizing = false; }

    // Places the image on preset box `box` (size unchanged); `twoByTwo`: the quadrant of boxes
    // 0..3, other boxes stay where they are.
    void placeOnBox(int box, bool twoByTwo);
    // Sets the image size of a size option (Fullscreen also puts it at 0, 0).
    void setSize(PipSize option);
    // A random tick with two draws 0 <= r < 1: the new place, and the centre writes.
    std::vector<Write> randomTick(double r1, double r2);
    // Sizes the image to `shrink` percent of the box and centres it at cx, cy percent, kept
    // inside the box (the preview drawn from the stored values). Results are single precision.
    void placeFromValues(int32_t shrink, int32_t cx, int32_t cy);

    // Column and row of a preset box in the 4 x 4 grid.
    static int boxColumn(int box);
    static int boxRow(int box);
};

} // namespace pages
