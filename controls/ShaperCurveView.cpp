/*
 * Edits the shaper curve of one oscillator and previews what it does to that oscillator's wave.
 * The parameters hold the curve; the view keeps only a clipboard of its own. Each of draw(),
 * mouse() and the menu works out the shown oscillator afresh and addresses its points as
 * kOscShaperBase + kShaperPointCount x oscillator + point. The drag and the menu then hold on to
 * that oscillator until they are done.
 */
#include "controls/ShaperCurveView.h"

#include "controls/ControlStyle.h"
#include "controls/GraphicalViewSupport.h"
#include "controls/LineDrawing.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"
#include "plugin/SynthPlugin.h"

// Static, so all views of this class share one clipboard and a curve copied from one oscillator
// can be pasted into another. The flag tells a copied curve from the initial zeros.
float CShaperCurveView::shaperClipboard[kPoints] = {};
bool CShaperCurveView::shaperClipboardValid = false;

namespace
{
// The clipboard is sized by kPoints but the menu loop runs to kShaperPointCount; if the two
// differed, the loop could run past the array.
static_assert(CShaperCurveView::kPoints == kShaperPointCount);
constexpr float kOscFactor = 5.99f; // oscillator int(p1429 x 5.99)
constexpr double kPointFactor = 64.99;
constexpr int kPreviewPoints = 63;

// The factor just under 6 keeps the value 1 at oscillator 5, and 0.5 gives 2. The limits keep a
// value outside 0..1 from reaching another parameter range.
int shownOscillator(SynthPlugin& plugin)
{
    const int osc = static_cast<int>(plugin.getParameter(kShownShaperOscParam) * kOscFactor);
    return osc < 0 ? 0 : (osc >= kOscCount ? kOscCount - 1 : osc);
}

// Cuts down to a point and does not interpolate: 0.5 gives 32.495, point 32.
int curvePoint(float u)
{
    const int k = static_cast<int>(static_cast<double>(u) * kPointFactor);
    return k < 0 ? 0 : (k >= kShaperPointCount ? kShaperPointCount - 1 : k);
}
} // namespace

// base is the offset of the oscillator's first point within the shaper parameters, not a parameter
// number; kOscShaperBase is added here.
float shaperCurveValue(float u, int base, SynthPlugin& plugin)
{
    return plugin.getParameter(kOscShaperBase + base + curvePoint(u));
}

// Limited to the existing slots because draw() uses the result as an index into the wave tables.
int shaperPreviewSlot(float waveCodeValue)
{
    const int code = static_cast<int>(waveCodeValue * kWaveCodeFactor);
    return code < 0 ? 0 : (code >= kWaveSlots ? kWaveSlots - 1 : code);
}

// The curve is 512 pixels wide, 64 intervals of 8, which mouse() relies on when it divides by 8.
// The previews are 64 pixels square and stand to its right, one level with its top and the other
// with its bottom.
CShaperCurveView::CShaperCurveView(const CRect& size)
    : CControl(size, nullptr, controls::kUnboundTag),
      curveRect(size.left, size.top, size.left + 512, size.top + 160),
      pdPreviewRect(size.left + 521, size.top, size.left + 585, size.top + 64),
      wsPreviewRect(size.left + 521, size.top + 96, size.left + 585, size.top + 160)
{
}

CShaperCurveView::~CShaperCurveView() = default;

void CShaperCurveView::draw(CDrawContext* context)
{
    using namespace controls;
    ScopedClip clip(context, size);
    context->setFillColor(kPanelColor);
    context->fillRect(size);
    context->setFrameColor(kPanelColor);
    context->drawRect(CRect(size.left, size.top, size.right - 1, size.bottom - 1));
    context->setFrameColor(kLineColor);
    context->drawRect(curveRect);
    context->drawRect(pdPreviewRect);
    context->drawRect(wsPreviewRect);
    SynthPlugin* plugin = pluginOf(*this);
    if (!plugin)
    {
        setDirty(false);
        return;
    }
    const int osc = shownOscillator(*plugin);
    const int base = kShaperPointCount * osc;
    const float* wave = plugin->waves.waveTables[shaperPreviewSlot(plugin->getParameter(kOscWaveBase + osc))];

    // The curve, higher values higher up.
    float px = 0, py = 0;
    for (int k = 0; k < kShaperPointCount; ++k)
    {
        // Point 0 is moved one pixel right, off the frame line. The others stand 8 pixels apart,
        // so point 16 is at 128.
        const float x = static_cast<float>(curveRect.left + (k == 0 ? 1 : 8 * k));
        // Value 1 lies 2 pixels below the top, 0.5 at 81 and 0 at 160.
        const float y = static_cast<float>(curveRect.top + 160) -
                        158.0f * plugin->getParameter(kOscShaperBase + base + k);
        if (k > 0)
            drawAntialiasedLine(context, px - 0.5f, py - 0.5f, x - 0.5f, y - 0.5f);
        px = x;
        py = y;
    }

    // The wave through the curve as a transfer curve, positive values downward.
    for (int i = 0; i < kPreviewPoints; ++i)
    {
        // Every 65th sample, so the 63 preview points reach sample 4030 and span nearly the whole
        // wave.
        const float s = wave[65 * i];
        // Brings a sample from -1..1 to the 0..1 that the curve is read with: a sample of 0 reads
        // the middle point, 32.
        const float f = shaperCurveValue(s * 0.5f + 0.5f, base, *plugin);
        const float x = static_cast<float>(wsPreviewRect.left + 1 + i);
        const float y = static_cast<float>(wsPreviewRect.top) + 2.5f + 60.0f * f;
        if (i > 0)
            drawAntialiasedLine(context, px, py, x, y);
        px = x;
        py = y;
    }

    // The wave read at the phase the curve maps to.
    for (int i = 0; i < kPreviewPoints; ++i)
    {
        const float u = static_cast<float>(i) / 62.0f;
        const float v = shaperCurveValue(u, base, *plugin);
        // The curve's value is the new read position: 0.5 gives sample 2047. The limit on the next
        // line keeps the index within 0..4095.
        int sample = static_cast<int>(v * 4095.0f);
        sample = sample < 0 ? 0 : (sample > 4095 ? 4095 : sample);
        const float x = static_cast<float>(pdPreviewRect.left + 1 + i);
        // 32.5 is the centre line; samples of -1 and 1 come out at 2.5 and 62.5 below the top.
        const float y = static_cast<float>(pdPreviewRect.top) + 32.5f + 30.0f * wave[sample];
        if (i > 0)
            drawAntialiasedLine(context, px, py, x, y);
        px = x;
        py = y;
    }
    setDirty(false);
}

// A left press inside the curve starts a modal stroke that lasts until the button is up. Only the
// press has to be inside: during the stroke the mouse may leave the curve, and the point number is
// then held at the first or last one.
void CShaperCurveView::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!getMouseEnabled())
        return;
    if (buttons == -1)
        buttons = context->getMouseButtons();
    if (!(buttons & kLButton))
    {
        if (buttons & kRButton)
            showShaperMenu(context, where);
        return;
    }
    SynthPlugin* plugin = controls::pluginOf(*this);
    if (!plugin || !curveRect.pointInside(where))
        return;
    const int base = kShaperPointCount * shownOscillator(*plugin);
    // Asks for the button's present state, so a click that is already over changes nothing.
    if (!(context->getMouseButtons() & kLButton))
        return;
    int previous = -1;
    float previousValue = 0.0f;
    for (;;)
    {
        CPoint p;
        getMouseLocation(context, p);
        // Inverts the drawing scale to within a pixel: 80 pixels below the top gives 79/158 = 0.5.
        const float value = controls::limitUnit(static_cast<float>(curveRect.top + 159 - p.v) / 158.0f);
        long k = (p.h - curveRect.left) / 8;
        k = k < 0 ? 0 : (k >= kShaperPointCount ? kShaperPointCount - 1 : k);
        const int point = static_cast<int>(k);
        // A mouse at rest writes nothing, as the point already holds the value. previous also
        // stays then, so it names the last point that this stroke wrote.
        if (plugin->getParameter(kOscShaperBase + base + point) != value)
        {
            // The points a fast stroke skipped lie on the line between the two it reached.
            if (previous != -1 && (point - previous > 1 || previous - point > 1))
            {
                const int step = point > previous ? 1 : -1;
                // From point 10 at 0.2 to point 14 at 0.6, points 11, 12 and 13 get 0.3, 0.4 and
                // 0.5. Leftward both differences are negative, so the fraction remains positive.
                for (int j = previous + step; j != point; j += step)
                    plugin->setParameterAutomated(kOscShaperBase + base + j,
                                                  previousValue + (value - previousValue) *
                                                                      static_cast<float>(j - previous) /
                                                                      static_cast<float>(point - previous));
            }
            plugin->setParameterAutomated(kOscShaperBase + base + point, value);
            previous = point;
            previousValue = value;
            setDirty(true);
        }
        doIdleStuff();
        if (!(context->getMouseButtons() & kLButton))
            break;
    }
}

void CShaperCurveView::showShaperMenu(CDrawContext* context, CPoint& where)
{
    using namespace controls;
    SynthPlugin* plugin = pluginOf(*this);
    if (!plugin || !getFrame())
        return;
    // Fixed before the popup opens, so the choice applies to the oscillator that was shown at the
    // click.
    const int base = kShaperPointCount * shownOscillator(*plugin);
    getMouseLocation(context, where);
    const char* const entries[] = {"Copy", "Paste", "Clear"};
    const long choice = runEntryPopup(*this, context, kPopupSize, entries, 3);
    // The choice is tested per point; one that matches no entry, or a paste before the first copy,
    // passes through the loop without effect.
    for (int k = 0; k < kShaperPointCount; ++k)
    {
        const int index = kOscShaperBase + base + k;
        if (choice == kCopyEntry)
        {
            shaperClipboard[k] = plugin->getParameter(index);
            shaperClipboardValid = true;
        }
        else if (choice == kPasteEntry && shaperClipboardValid)
            plugin->setParameterAutomated(index, shaperClipboard[k]);
        else if (choice == kClearEntry)
            plugin->setParameterAutomated(index, static_cast<float>(k) / 64.0f);
    }
    doIdleStuff();
    setDirty(true);
}
