#pragma once
// The page table: per editor page its builder, how setPage adds its views, what setPage runs after
// adding them and its page-local routing of control changes; and the page refreshers that the
// parameter refresh calls. A page or refresher that is not there yet is null: its tab still
// switches, and the page area shows its background.

#include <cstddef>

class CControl;
class SynthEditor;

struct EditorPage
{
    const char* name;
    // Makes the page's views (SynthEditor::ownOnPage keeps them for setPage). Null: no views yet.
    void (*build)(SynthEditor& editor);
    // Adds the page's views to the page container. Null: the views listed for the page, in order.
    void (*addViews)(SynthEditor& editor);
    // Page-local routing while the page is shown: true when the control was the page's and the
    // routing is over.
    bool (*route)(SynthEditor& editor, CControl* control);
};

// The refreshers of the pages that show one member of a family, and the other page hooks the
// panel's refresh, idle and routing call (setPage runs the refresher of the page it shows: Env,
// LFO, Step Seq, the arpeggiator set of the Sequencer page and both FX slots). Each may be null.
struct EditorPageHooks
{
    void (*refreshLfoPage)(SynthEditor& editor);
    void (*refreshEnvelopePage)(SynthEditor& editor);
    void (*refreshStepSeqPage)(SynthEditor& editor);
    void (*refreshMultiEnvelopePage)(SynthEditor& editor);
    void (*refreshEffectsPage)(SynthEditor& editor, int slot);
    void (*refreshArpSettings)(SynthEditor& editor);
    // Shows FM algorithm 0..31 on the Alg page (and writes it first when write is true).
    void (*showFmAlgorithm)(SynthEditor& editor, int algorithm, bool write);
    // The readouts of the multi-envelope and step modulator editors for the mouse at (x, y) in
    // page coordinates: text (size bytes, terminated) gets the readout or stays empty.
    void (*multiEnvelopeReadout)(SynthEditor& editor, int x, int y, char* text, size_t size);
    void (*stepModReadout)(SynthEditor& editor, int x, int y, char* text, size_t size);
};

// Page 0 to 11; the entry of a page that has none (every field null) for other numbers.
const EditorPage& editorPage(int page);
const EditorPageHooks& editorPageHooks();

// The order in which open runs the page builders.
inline constexpr int kPageBuildOrder[12] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 9, 8, 11};
