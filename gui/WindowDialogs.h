#pragma once
// The kit's own dialogs (internal): while an editor window is open, platform::dialogs() answers
// with modal dialogs drawn with the kit in pop-up windows next to the editor.

class AEffGUIEditor;

namespace gui
{
void installWindowDialogs(AEffGUIEditor* editor);
void removeWindowDialogs(AEffGUIEditor* editor);
} // namespace gui
