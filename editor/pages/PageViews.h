#pragma once
// The kinds of view the page builders make, each configured as every page makes it: labels,
// bars, text switches, option menus, tabs and text buttons. Each helper makes the view, gives it
// to the editor (listed for setPage on page when page is 0..12, else only owned: the page's
// refresher adds it) and, for the bars and switches, registers it as a bound control.

#include "gui/Controls.h"
#include "gui/Geometry.h"

class CHorizontalBar;
class CStaticText;
class CTextKickButton;
class CTextOptionMenu;
class CTextSelectButton;
class CTextSwitch;
class CVerticalBar;
class SynthEditor;

namespace pages
{
// Not listed for any page: the page's refresher adds the view when it applies.
inline constexpr int kRefresherAdds = -1;

// A label in kNormalFontSmall (or font), aligned as given.
CStaticText* makeLabel(SynthEditor& editor, int page, const CRect& rect, const char* text,
                       CHoriTxtAlign align = kLeftText, CFont font = kNormalFontSmall);
// A label with the host name of parameter tag.
CStaticText* makeNameLabel(SynthEditor& editor, int page, const CRect& rect, long tag);
// A 100 x 19 bar at (x, y) on the centred or the plain bar picture, filling from its middle when
// centred; registered.
CHorizontalBar* makeBar(SynthEditor& editor, int page, long x, long y, long tag, bool centred);
// As makeBar, on the picture of one kind and filling as the other.
CHorizontalBar* makeBarOn(SynthEditor& editor, int page, long x, long y, long tag, bool centredPicture,
                          bool centredFill);
// A text switch without background in kNormalFontSmall; registered. The switch keeps the texts
// pointer: the table must outlive the window (a static table, never a local array).
CTextSwitch* makeSwitch(SynthEditor& editor, int page, const CRect& rect, long tag, const char* const* texts,
                        int count, int highlight);
// An option menu with the unbound tag that opens at its top edge, with count entries, in
// kNormalFontSmall.
CTextOptionMenu* makeMenu(SynthEditor& editor, int page, const CRect& rect, const char* const* texts,
                          int count);
CTextSelectButton* makeTab(SynthEditor& editor, int page, const CRect& rect, const char* text);
CTextKickButton* makeButton(SynthEditor& editor, int page, const CRect& rect, const char* text);

// (choice + 0.5) / factor: the value that a selector read as int(v x factor) takes for choice.
inline float selectorValue(int choice, float factor)
{
    return (static_cast<float>(choice) + 0.5f) / factor;
}
// Switches the tabs on for index on and off for the others (null tabs skipped).
void lightTab(CTextSelectButton* const* tabs, int count, int on);
// The index of tab control among count tabs, or -1.
int tabIndex(CTextSelectButton* const* tabs, int count, const CControl* control);
} // namespace pages
