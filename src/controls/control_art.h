#pragma once
// The controls' built-in pictures, drawn in code.

#include <QImage>

namespace ControlArt {

// The slider's default thumb: 16 x 16 pixels, see-through outside the thumb.
QImage sliderThumb();
// The main window's sliders: a narrow raised thumb of 8 x 16 pixels (opaque) and a rail of
// 99 x 6 pixels, a grey ramp from dark at the left to light at the right. Drawn once, shared.
QImage sliderThumbNarrow();
QImage sliderRail();
// An arrow of the arrow pad: index 0 left, 1 up, 2 right, 3 down; left and right are 34 x 44
// pixels, up and down 44 x 34. Each of the eight pictures is drawn once and shared by every pad.
QImage arrow(int index, bool pressed);
// How many arrow pictures have been drawn so far (not taken from the shared copies).
int arrowDrawings();
// A front-panel button of the strip: "Released" (dark) or "Pressed" (lit), 35 x 35 pixels.
QImage stripButton(bool pressed);
// A top tab of the page selector, 166 x 55 pixels with magenta corners: normal or selected.
QImage topTab(bool selected);
// A left tab of the page selector, 126 x 57 pixels: normal or selected.
QImage leftTab(bool selected);
// The transparent picture box's starting picture: 10 x 10 pixels, every one magenta.
QImage magentaSquare();

} // namespace ControlArt
