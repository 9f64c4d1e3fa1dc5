// Page 1 (Easy): eighteen bars for the global transpose, the global offsets, the step modulator and
// sequencer speeds and the two FX mix offsets, each with its host name as label, in three columns
// of six. Only "Global FM" fills from the left; the others from their middle.

#include "controls/LearnControls.h"
#include "controls/TextControls.h"
#include "editor/SynthEditor.h"
#include "editor/pages/PageViews.h"
#include "editor/pages/SoundPages.h"

namespace pages
{
namespace
{
constexpr int kPage = 1;
constexpr int kEasyTags[18] = {kGlobalTransposeParam,
                               kGlobalFmParam,
                               kGlobalFeedbackParam,
                               81,
                               82,
                               83,
                               84,
                               85,
                               86,
                               87,
                               88,
                               89,
                               90,
                               91,
                               92,
                               93,
                               94,
                               95};
static_assert(kEasyTags[3] == kGlobalSymParam && kEasyTags[16] == kGlobalFxMixBase);
} // namespace

void buildEasyPage(SynthEditor& editor)
{
    if (!editor.getPlugin())
        return;
    for (int i = 0; i < 18; ++i)
    {
        const long x = 31 + 240 * (i / 6), y = 19 + 25 * (i % 6);
        const int tag = kEasyTags[i];
        editor.easyBars[i] = makeBar(editor, kPage, x + 109, y, tag, tag != kGlobalFmParam);
        editor.easyLabels[i] = makeNameLabel(editor, kPage, CRect(x, y, x + 109, y + 17), tag);
    }
}
} // namespace pages
