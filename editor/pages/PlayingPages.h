#pragma once
// The builders, page-local routing and refreshers of the playing and presets pages (Presets,
// Sequencer, FX), for the page table (editor/EditorPages.cpp).

class CControl;
class SynthEditor;

namespace pages
{
// Page 0 (Presets): the program list, the bank browser, the program and bank buttons and the
// browser's arrows.
void buildPresetsPage(SynthEditor& editor);
// The page's actions, each on a press (value 0.5 or more); true for every control of the page.
bool handlePresetsPage(SynthEditor& editor, CControl* control);
// "Load" of the program row and of the bank row: the open dialog, then the load command.
void loadPresetFile(SynthEditor& editor);
void loadBankFile(SynthEditor& editor);

// Page 9 (Sequencer): the sequencer set and the arpeggiator set; setPage shows one of them by the
// play mode.
void buildSequencerPage(SynthEditor& editor);
bool routeSequencerPage(SynthEditor& editor, CControl* control);
// The arpeggiator's mode, octave and step-count menus from their parameters.
void refreshArpSettings(SynthEditor& editor);

// Page 10 (FX): two effect slots, their type menus, bars, gate rows and the routing switch.
void buildEffectsPage(SynthEditor& editor);
// Brings slot (0 or 1) in line with its effect type: menu, labels, shown bars, gate rows, defaults.
void refreshEffectsPage(SynthEditor& editor, int slot);
// A type menu keeps the slot's settings under the old type and recalls the new type's; a gate row
// writes its pattern. True for those controls.
bool swapEffectTypeMemory(SynthEditor& editor, CControl* control);
} // namespace pages
