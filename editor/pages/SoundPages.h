#pragma once
// The builders, page-local routing and refreshers of the sound-shaping pages and the Global page,
// for the page table (editor/EditorPages.cpp).

#include <cstddef>

class CControl;
class SynthEditor;

namespace pages
{
// Page 1 (Easy): the global offsets and speeds.
void buildEasyPage(SynthEditor& editor);

// Page 2 (Alg): the algorithm's name, its diagram and the previous / next buttons.
void buildAlgorithmPage(SynthEditor& editor);
bool routeAlgorithmPage(SynthEditor& editor, CControl* control);
// Writes algorithm (0..31) first when write is true; then the name display, the diagram, the
// oscillators' destination titles and modulation switches follow it.
void showFmAlgorithm(SynthEditor& editor, int algorithm, bool write);

// Page 3 (PD/WS): oscillator tabs, the shaper curve view and its preview labels.
void buildShaperPage(SynthEditor& editor);
bool routeShaperPage(SynthEditor& editor, CControl* control);

// Page 4 (Env): the envelope view, the slot tabs and the envelope bars.
void buildEnvelopePage(SynthEditor& editor);
bool routeEnvelopePage(SynthEditor& editor, CControl* control);
void refreshEnvelopePage(SynthEditor& editor);

// Page 5 (Multi-Env).
void buildMultiEnvelopePage(SynthEditor& editor);
bool routeMultiEnvelopePage(SynthEditor& editor, CControl* control);
void refreshMultiEnvelopePage(SynthEditor& editor);
void multiEnvelopeReadout(SynthEditor& editor, int x, int y, char* text, size_t size);

// Page 6 (LFO).
void buildLfoPage(SynthEditor& editor);
bool routeLfoPage(SynthEditor& editor, CControl* control);
void refreshLfoPage(SynthEditor& editor);

// Page 7 (Mods): the modulation matrix view and its two page tabs.
void buildModMatrixPage(SynthEditor& editor);
bool routeModMatrixPage(SynthEditor& editor, CControl* control);

// Page 8 (Step Seq).
void buildStepSeqPage(SynthEditor& editor);
bool routeStepSeqPage(SynthEditor& editor, CControl* control);
void refreshStepSeqPage(SynthEditor& editor);
void stepModReadout(SynthEditor& editor, int x, int y, char* text, size_t size);

// Page 11 (Global): the global settings, their menus and the controller set-up Load and Save.
void buildGlobalPage(SynthEditor& editor);
bool handleGlobalPage(SynthEditor& editor, CControl* control);
} // namespace pages
