#pragma once
// The source and destination menus of a matrix slot. Each lists every code of its list, grouped
// ("Synth" / "Midi" sources; "General", "Osc A" .. "Osc F", "Filter A", "Filter B",
// "Multi-Envelope", "Free LFO", "Sequencer" destinations) under a greyed heading "Mod Source %d" /
// "Mod Destination %d" (the slot counted from 1). A choice is turned back into its code by its text
// and written to the slot's source (670 + slot) or destination (650 + slot) as (code + 0.5) / 199.99
// with setParameterAutomated; the engine reads the code as int(200 v).

class CDrawContext;
class CModMatrixView;

// One group of a menu: its submenu title (null: entries of the main menu itself) and its codes in
// the order shown.
struct ModMenuGroup
{
    const char* title;
    const int* codes;
    int count;
};
extern const ModMenuGroup kModSourceMenuGroups[];
extern const int kModSourceMenuGroupCount;
extern const ModMenuGroup kModDestinationMenuGroups[];
extern const int kModDestinationMenuGroupCount;

// The code of text in the source (0..36) or destination (0..93) list, the first equal one; -1 for
// none.
int modSourceCodeOfText(const char* text);
int modDestinationCodeOfText(const char* text);
// The stored value of a code: (code + 0.5) / 199.99.
float modCodeValue(int code);

// Open the menu of slot (0..19) at the mouse, modally, for the view's frame and plug-in; nothing
// without them. No popup opens unless the left or right button is held; the view and its container
// are redrawn whatever happened.
void showModSourceMenu(CModMatrixView& view, int slot, CDrawContext* context);
void showModDestinationMenu(CModMatrixView& view, int slot, CDrawContext* context);
