#pragma once
// What the graphical editors (envelope, multi-envelope, matrix, step modulator, shaper and FM
// algorithm views) and the views of the playing pages share: the plug-in behind a view, drawing
// clipped to the view, and the small context popups they open at the mouse.

#include "gui/Geometry.h"

class CDrawContext;
class COptionMenu;
class CView;
class SynthPlugin;

namespace controls
{
// The plug-in of the editor whose frame shows view (the frame's editor's effect), or null when the
// view is in no frame or the editor has no SynthPlugin.
SynthPlugin* pluginOf(const CView& view);

// Limits v to 0..1; a NaN gives 0.
float limitUnit(float v);

// Restricts the context's clip to rect (context coordinates) for its lifetime and restores the clip
// it found. The curve views draw inside one: some of their curves reach past the view.
class ScopedClip
{
  public:
    ScopedClip(CDrawContext* context, const CRect& rect);
    ~ScopedClip();
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

  private:
    CDrawContext* context;
    CRect saved;
};

// A context popup of the graphical editors: a kit option menu that draws nothing itself (styles
// kPopupStyle and kNoDrawStyle), tag 9999, no listener, over rect in frame coordinates.
COptionMenu* makePopupMenu(const CRect& rect);
// The size of the views' context popups: size x size pixels centred on the mouse.
constexpr long kPopupSize = 20;

// The rectangle of size x size frame pixels centred on the frame's mouse position now.
CRect popupRectAtMouse(const CView& view, long size);

// Shows menu as a popup of view's frame: adds it to the frame, opens it at once (button word -1),
// lets the frame drop its focus, and returns the menu the choice was made in (menu or one of its
// submenus; null when dismissed), with the chosen entry's index, separators not counted, in index.
// The caller reads what it needs and then calls closePopupMenu. Without a frame nothing opens.
COptionMenu* runPopupMenu(const CView& view, COptionMenu* menu, CDrawContext* context, long& index);
// Removes menu from view's frame and releases it (with its submenus).
void closePopupMenu(const CView& view, COptionMenu* menu);
// A one-level popup of count entries in a size x size rectangle at the mouse: made, run and closed
// as above. Returns the chosen entry's index, or -1 when dismissed or view has no frame.
long runEntryPopup(const CView& view, CDrawContext* context, long size, const char* const* entries,
                   int count);
} // namespace controls
