/*
 * Implements the picture-in-picture model, which holds the image rectangle in twips inside the
 * 2940 x 2210 box. Presses set a move or size flag and store the press point. Moves then shift the
 * image by the pointer's offset from that point, or resize it, and return the percent writes.
 * Preset boxes, size options, random ticks and stored values place the image directly. Each result
 * is clamped to stay inside the box.
 */
#include "pip_geometry.h"

#include <cmath>

namespace pages {

namespace {
// Box index -> (row, column); the inner four boxes 0..3, then clockwise from the top-left corner.
constexpr int kBoxRow[16] = {1, 1, 2, 2, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 2, 1};
constexpr int kBoxCol[16] = {1, 2, 1, 2, 0, 1, 2, 3, 3, 3, 3, 2, 1, 0, 0, 0};
// Sizing only accepts a new width above kMinWidth whose right edge stays more than kRightMargin
// inside the box. The height follows the width divided by kAspect.
constexpr double kMinWidth = 700;
constexpr double kRightMargin = 50;
constexpr double kAspect = 1.333333;

// Rounds to float precision, so placeFromValues gives single-precision results.
double single(double v) {
    return static_cast<double>(static_cast<float>(v));
}
} // namespace

int roundEven(double v) {
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour: 552.5 gives 552 and 553.5 gives 554.
    return static_cast<int>(std::nearbyint(v));
}

std::vector<Write> PipGeometry::centreWrites() const {
    // With the default image the centre is (720 + 712.5) / 2940 * 100 = 48.7, written as 49, and
    // (600 + 547.5) / 2210 * 100 = 51.9, written as 52.
    return {{DT_H_CENTER, roundEven((image.Left + image.Width / 2) / PipSW * 100)},
            {DT_V_CENTER, roundEven((image.Top + image.Height / 2) / PipSH * 100)}};
}

Write PipGeometry::sizeWrite() const {
    return {DT_SHRINK, roundEven(image.Width / PipSW * 100)};
}

bool PipGeometry::press(double x, double y) {
    // For the default image a corner press needs x > 1282.5 and y > 985.5.
    const bool corner = x > image.Width - image.Width / 10 && y > image.Height - image.Height / 10;
    if (corner)
        sizing = true;
    else
        moving = true;
    downX = static_cast<int16_t>(roundEven(x));
    downY = static_cast<int16_t>(roundEven(y));
    return corner;
}

std::vector<Write> PipGeometry::move(double x, double y, bool buttonHeld) {
    if (!buttonHeld) {
        release();
        return {};
    }
    PipImage& im = image;
    if (moving) {
        // x is inside the image, so the image moves by the pointer's distance from the press
        // point. It is then clamped to 0 to PipSW - Width, and likewise for the vertical position.
        int L = roundEven(im.Left - downX + x);
        if (L < 0)
            L = 0;
        if (L + im.Width > PipSW)
            L = roundEven(PipSW - im.Width);
        im.Left = L;
        int T = roundEven(im.Top - downY + y);
        if (T < 0)
            T = 0;
        if (T + im.Height > PipSH)
            T = roundEven(PipSH - im.Height);
        im.Top = T;
        return centreWrites();
    }
    if (sizing) {
        if (im.Left < 0)
            im.Left = 0;
        if (im.Left + im.Width > PipSW)
            im.Left = PipSW - im.Width;
        if (im.Top < 0)
            im.Top = 0;
        if (im.Top + im.Height > PipSH)
            im.Top = PipSH - im.Height;
        const double w = x;
        // A width outside the limits leaves the image unchanged and writes nothing.
        if (!(w > kMinWidth && im.Left + w < PipSW - kRightMargin))
            return {};
        const int old = roundEven(im.Width);
        im.Width = w;
        im.Height = w / kAspect;
        // Left and Top both move by half the width change, keeping the image roughly centred on
        // the resize. Growing from 1425 to 1525 gives d = -50.
        const int d = roundEven((old - w) / 2);
        im.Left += d;
        im.Top += d;
        return {sizeWrite()};
    }
    return {};
}

void PipGeometry::placeOnBox(int box, bool twoByTwo) {
    if (box < 0 || box > 15)
        return;
    if (twoByTwo) {
        switch (box) {
        case 0:
            image.Left = 0, image.Top = 0;
            break;
        case 1:
            image.Left = PipSW / 2, image.Top = 0;
            break;
        case 2:
            image.Left = 0, image.Top = PipSH / 2;
            break;
        case 3:
            image.Left = PipSW / 2, image.Top = PipSH / 2;
            break;
        default:
            break;
        }
        return;
    }
    // Cell size as 16-bit whole numbers: 735 x 552 (552.5 rounds to the even 552).
    const int16_t cw = static_cast<int16_t>(roundEven(PipSW / 4));
    const int16_t ch = static_cast<int16_t>(roundEven(PipSH / 4));
    // For example box 7 is row 0, column 3, which gives Left 2205 and Top 0.
    image.Left = static_cast<int16_t>(boxColumn(box) * cw);
    image.Top = static_cast<int16_t>(boxRow(box) * ch);
}

void PipGeometry::setSize(PipSize option) {
    switch (option) {
    case FreeSize:
        break;
    case TwoByTwo:
        image.Width = PipSW * 0.5;
        image.Height = PipSH * 0.5;
        break;
    case FourByFour:
        image.Width = PipSW * 0.25;
        image.Height = PipSH * 0.25;
        break;
    case Fullscreen:
        image.Width = PipSW;
        image.Height = PipSH;
        image.Top = 0;
        image.Left = 0;
        break;
    }
}

std::vector<Write> PipGeometry::randomTick(double r1, double r2) {
    // The place is a whole twip from 0 to 2938, pulled back so that the image fits. With Width
    // 1425 and r1 = 0.9, L is 2645, which gets clamped to 1515.
    int L = static_cast<int>(std::floor((PipSW - 1) * r1));
    if (L + image.Width > PipSW)
        L = roundEven(PipSW - image.Width);
    image.Left = L;
    int T = static_cast<int>(std::floor((PipSH - 1) * r2));
    if (T + image.Height > PipSH)
        T = roundEven(PipSH - image.Height);
    image.Top = T;
    return centreWrites();
}

void PipGeometry::placeFromValues(int32_t shrink, int32_t cx, int32_t cy) {
    PipImage& im = image;
    // For shrink 50 and centre 50, 50 the image is 1470 by 1105 at Left 735, Top 552.5.
    im.Width = single(shrink / 100.0 * PipSW);
    im.Height = single(shrink / 100.0 * PipSH);
    im.Left = single(cx / 100.0 * PipSW - im.Width / 2);
    im.Top = single(cy / 100.0 * PipSH - im.Height / 2);
    if (im.Left < 0)
        im.Left = 0;
    if (single(im.Left + im.Width) > PipSW)
        im.Left = single(PipSW - im.Width);
    if (im.Top < 0)
        im.Top = 0;
    if (single(im.Top + im.Height) > PipSH)
        im.Top = single(PipSH - im.Height);
}

int PipGeometry::boxColumn(int box) {
    return box >= 0 && box < 16 ? kBoxCol[box] : 0;
}

int PipGeometry::boxRow(int box) {
    return box >= 0 && box < 16 ? kBoxRow[box] : 0;
}

} // namespace pages
