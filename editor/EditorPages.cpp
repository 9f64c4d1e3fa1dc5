/*
 * Maps page numbers to the functions that build and route each page, and gathers the single-page
 * refreshers in one set of hooks, so that window code reaches the pages through pointers.
 * SynthEditor::open runs the builders by number, and setPage later shows one page and runs its
 * refresher. No entry here sets addViews, so addPageViews takes the views listed for the page.
 * Both tables are constant and keep no state.
 */
#include "editor/EditorPages.h"

#include "editor/pages/PlayingPages.h"
#include "editor/pages/SoundPages.h"

namespace
{
// Pages 0 Presets, 1 Easy, 2 Alg, 3 PD/WS, 4 Env, 5 Multi-Env, 6 LFO, 7 Mods, 8 Step Seq,
// 9 Sequencer, 10 FX, 11 Global.
const EditorPage kPages[12] = {
    {"Presets", pages::buildPresetsPage, nullptr, pages::handlePresetsPage},
    {"Easy", pages::buildEasyPage, nullptr, nullptr},
    {"Alg", pages::buildAlgorithmPage, nullptr, pages::routeAlgorithmPage},
    {"PD/WS", pages::buildShaperPage, nullptr, pages::routeShaperPage},
    {"Env", pages::buildEnvelopePage, nullptr, pages::routeEnvelopePage},
    {"Multi-Env", pages::buildMultiEnvelopePage, nullptr, pages::routeMultiEnvelopePage},
    {"LFO", pages::buildLfoPage, nullptr, pages::routeLfoPage},
    {"Mods", pages::buildModMatrixPage, nullptr, pages::routeModMatrixPage},
    {"Step Seq", pages::buildStepSeqPage, nullptr, pages::routeStepSeqPage},
    {"Sequencer", pages::buildSequencerPage, nullptr, pages::routeSequencerPage},
    {"FX", pages::buildEffectsPage, nullptr, pages::swapEffectTypeMemory},
    {"Global", pages::buildGlobalPage, nullptr, pages::handleGlobalPage},
};

const EditorPage kNoPage = {"", nullptr, nullptr, nullptr};

// Designated initializers must follow the order in which EditorPageHooks declares its members; a
// hook left out here is null.
const EditorPageHooks kHooks = {
    .refreshLfoPage = pages::refreshLfoPage,
    .refreshEnvelopePage = pages::refreshEnvelopePage,
    .refreshStepSeqPage = pages::refreshStepSeqPage,
    .refreshMultiEnvelopePage = pages::refreshMultiEnvelopePage,
    .refreshEffectsPage = pages::refreshEffectsPage,
    .refreshArpSettings = pages::refreshArpSettings,
    .showFmAlgorithm = pages::showFmAlgorithm,
    .multiEnvelopeReadout = pages::multiEnvelopeReadout,
    .stepModReadout = pages::stepModReadout,
};
} // namespace

const EditorPage& editorPage(int page)
{
    // A number such as -1 or 12 yields kNoPage, whose null pointers the callers' own null tests
    // already handle.
    return page >= 0 && page < 12 ? kPages[page] : kNoPage;
}

const EditorPageHooks& editorPageHooks()
{
    return kHooks;
}
