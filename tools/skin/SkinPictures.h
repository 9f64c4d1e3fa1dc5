#pragma once
// The skin's pictures and the one palette they share: a dark blue panel whose sections have the
// page background colour, light blue text and lit parts, and a brighter tint for what is pressed
// or switched on. A picture of several images holds them one above the other.

#include "tools/skin/SkinCanvas.h"

#include <string>

namespace skin
{
namespace palette
{
inline const Rgba text{122, 199, 253, 1};   // the editor's text colour: captions, lit arcs
inline const Rgba page{24, 69, 112, 1};     // the page background colour: section fill
inline const Rgba bodyTop{15, 42, 70, 1};   // window body, top of its gradient
inline const Rgba bodyBottom{8, 25, 44, 1}; // window body, bottom
inline const Rgba edge{58, 114, 162, 1};    // section and control outlines
inline const Rgba shadow{4, 14, 26, 1};     // drop shadows and dark outlines
inline const Rgba well{8, 24, 42, 1};       // inset fields: menus, displays, bar troughs
inline const Rgba dim{84, 140, 186, 1};     // unlit captions and marks
inline const Rgba bright{226, 242, 255, 1}; // pointers, lit labels (never pure white: that is the key colour)
inline const Rgba glow{150, 222, 255, 1};   // lamps that are on
} // namespace palette

enum class KnobKind
{
    unipolar, // lit from the minimum
    bipolar,  // lit from the top centre outwards
    master,   // the master volume: lit from the minimum, a ridged cap
};

// One knob of the large strips' look, scale times their size, centred on (cx, cy), at value 0..1.
void drawKnob(Canvas& c, double cx, double cy, double scale, double value, KnobKind kind);
// A film strip of 65 knob images of w x h each, image i showing the value i / 64.
Canvas knobStrip(int w, int h, KnobKind kind);

// Two images 31 x 27: oscillator letter's on button off, then on.
Canvas oscillatorOnButton(char letter);
// Two images 31 x 21 with a short caption (invert, keytrack): off, then on.
Canvas captionButton(const std::string& caption);
// Three images 9 x 17: dimmed, up, down; plus adds the upright stroke.
Canvas stepButton(bool plus);
// One inset field w x 16 behind a menu, switch or display text.
Canvas menuField(int w);
// A bar trough 100 x 19 (outline on rows 3 and 15); centred adds the centre marks.
Canvas barTrough(bool centred);
// Two images 64 x 19 of a page tab with its label: off, then lit.
Canvas pageTab(const std::string& label);

enum class Arrow
{
    up,
    down,
    top,    // up to the first row: an arrow under a bar
    parent, // one folder up: a hooked arrow
    next,
    previous,
};
// Two images w x 16 of an arrow button: up, then pressed.
Canvas arrowButton(int w, Arrow arrow);

// The 851 x 631 window background with the section frames and captions.
Canvas mainPanel();
// The 851 x 631 info screen; the version label's text stands on its light plate.
Canvas infoScreen();
} // namespace skin
