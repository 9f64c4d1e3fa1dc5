// Page 5 (Multi-Env): the multi-envelope editor of the selected M-Env (1411), four tabs "Free A" to
// "Free D", and the selected M-Env's length and key tracking bars and its tempo sync, release
// stage and loop switches. The controls are made for M-Env A; the refresher re-tags them.

#include "controls/Buttons.h"
#include "controls/LearnControls.h"
#include "controls/MultiEnvelopeEditor.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/SoundPages.h"
#include "params/OptionLists.h"
#include "plugin/SynthPlugin.h"

#include <cstdio>

namespace pages
{
namespace
{
// Makes one set of controls and moves it between the M-Envs by changing tags. A tab click only
// writes the selector parameter; the refresher turns that parameter into an index e, lights the
// matching tab, gives each bar and switch its base tag plus e and repaints the curve editor. The
// build ends with a refresh, so the controls, first tagged for index 0, take up the stored
// selection at once.
constexpr int kPage = 5;
constexpr float kShownFactor = 3.99f;
constexpr const char* kSyncTexts[2] = {"Tempo Sync On", "Tempo Sync Off"}; // synced below one half
constexpr const char* kReleaseTexts[2] = {"Release Stage Off", "Release Stage On"};
constexpr const char* kLoopTexts[2] = {"Loop Off", "Loop On"};
} // namespace

void buildMultiEnvelopePage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    editor.multiEnvelopeEditor = editor.ownOnPage(kPage, new CMultiEnvelopeEditor(CRect(86, 13, 598, 173)));
    for (int e = 0; e < kMenvCount; ++e)
    {
        char text[16];
        // Index 0 gives "Free A" and index 3 "Free D"; the letters rely on kMenvCount staying
        // small.
        std::snprintf(text, sizeof text, "Free %c", 'A' + e);
        const long y = 13 + 20 * e;
        editor.multiEnvelopeTabs[e] = makeTab(editor, kPage, CRect(10, y, 71, y + 16), text);
    }
    editor.envLengthLabel = makeLabel(editor, kPage, CRect(622, 13, 722, 29), "Env Length", kCenterText);
    editor.envLengthBar = makeBar(editor, kPage, 622, 30, kMultiEnvLengthBase, false);
    // The closing 0 matches the place of the "On" text, which comes first here; the two switches
    // below have it second and pass 1.
    editor.envSyncSwitch =
        makeSwitch(editor, kPage, CRect(622, 58, 722, 74), kMultiEnvSyncBase, kSyncTexts, 2, 0);
    editor.envReleaseSwitch =
        makeSwitch(editor, kPage, CRect(622, 82, 722, 98), kMultiEnvReleaseBase, kReleaseTexts, 2, 1);
    editor.envLoopSwitch =
        makeSwitch(editor, kPage, CRect(622, 106, 722, 122), kMenvLoopFirst, kLoopTexts, 2, 1);
    editor.keyToEnvLabel = makeLabel(editor, kPage, CRect(622, 129, 722, 145), "Key > Env", kCenterText);
    // On the centred picture, but filling from the left.
    editor.keyToEnvBar = makeBarOn(editor, kPage, 622, 146, kMultiEnvKeyToEnvBase, true, false);
    refreshMultiEnvelopePage(editor);
}

bool routeMultiEnvelopePage(SynthEditor& editor, CControl* control)
{
    const int tab = tabIndex(editor.multiEnvelopeTabs, kMenvCount, control);
    // A negative index means the control is not one of the tabs, and false leaves it to other
    // handling.
    if (tab < 0)
        return false;
    editor.automate(kShownMultiEnvParam, selectorValue(tab, kShownFactor));
    return true;
}

void refreshMultiEnvelopePage(SynthEditor& editor)
{
    SynthPlugin* plugin = editor.getPlugin();
    // There is no test for the open page as on the LFO page, because nothing is added to or
    // removed from the container here.
    if (!plugin)
        return;
    const int e = selectorCode(plugin->getParameter(kShownMultiEnvParam), kShownFactor);
    lightTab(editor.multiEnvelopeTabs, kMenvCount, e);
    // Each base is the parameter of M-Env A, so the parameters of the four M-Envs must be
    // consecutive in the same order as the tabs.
    editor.retagControl(editor.envLengthBar, kMultiEnvLengthBase + e);
    editor.retagControl(editor.envSyncSwitch, kMultiEnvSyncBase + e);
    editor.retagControl(editor.envReleaseSwitch, kMultiEnvReleaseBase + e);
    editor.retagControl(editor.envLoopSwitch, kMenvLoopFirst + e);
    editor.retagControl(editor.keyToEnvBar, kMultiEnvKeyToEnvBase + e);
    // The curve editor has no tag to change, so it has to be repainted explicitly even when e is
    // the same as before.
    if (editor.multiEnvelopeEditor)
        editor.multiEnvelopeEditor->setDirty(true);
}

void multiEnvelopeReadout(SynthEditor& editor, int x, int y, char* text, size_t size)
{
    // Without an editor view the text is left untouched, so the caller must have filled the buffer
    // beforehand. The cast relies on buildMultiEnvelopePage storing a CMultiEnvelopeEditor in this
    // field.
    if (auto* view = static_cast<CMultiEnvelopeEditor*>(editor.multiEnvelopeEditor))
        view->getPointReadout(text, size, x, y);
}
} // namespace pages
