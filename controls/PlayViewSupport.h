#pragma once
// What the views of the playing and presets pages share (bank browser, preset list, sequencer and
// arpeggio step editors): the plug-in behind a view, their context popups, and the kick-button
// report of a press that the listener hears at the press and after the release.

class CControl;
class CDrawContext;
class CView;
class SynthPlugin;

namespace controls
{
// The plug-in of the editor whose frame shows view, or null (no frame, no editor, or an editor
// whose effect is no SynthPlugin).
SynthPlugin* pluginBehindView(const CView& view);

// Opens a context popup over view's frame: a kit option menu of 20 x 20 pixels centred on the
// frame's mouse position, no listener, tag 9999, styles kPopupStyle and kNoDrawStyle, with the
// entries texts[0..count). The popup is added to the frame, opened at once (button word -1), the
// frame drops its focus, and the popup is removed from the frame and released again. Returns the
// chosen entry (separators not counted) or -1 when dismissed or when view is in no frame.
long runContextMenu(CView& view, CDrawContext* context, const char* const* texts, int count);

// The report of a kick press: value 1 and a redraw, the listener told; the modal wait while the
// left button alone is held (the frame's idle work goes on); then value 0, a redraw, the listener
// told again.
void reportKickPress(CControl& control, CDrawContext* context);
} // namespace controls
