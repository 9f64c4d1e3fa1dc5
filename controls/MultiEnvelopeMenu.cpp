// The multi-envelope editor's menu with its preset shapes and clipboard, its file commands and its
// mouse readout.

#include "controls/MultiEnvelopeEditor.h"

#include "controls/GraphicalViewSupport.h"
#include "controls/MultiEnvelopeFile.h"
#include "gui/OptionMenu.h"
#include "params/OptionLists.h"
#include "params/ParameterIndices.h"
#include "platform/Dialogs.h"
#include "plugin/SynthPlugin.h"

#include <cstring>
#include <cmath>
#include <cstdio>

// The order is the preset number: the index chosen in the submenu goes straight to runPreset,
// whose cases 0 to 10 follow this list.
const char* const CMultiEnvelopeEditor::kPresetNames[kPresetCount] = {
    "Up",         "Down",        "Full",      "Half",        "Zero",         "4 Sections",
    "8 Sections", "15 Sections", "Sine Wave", "Square Wave", "Triangle Wave"};

namespace
{
constexpr float kLoopOnValue = 0.9f;
constexpr size_t kPathSize = 256; // the file dialogs' longest path and its terminator
constexpr double kPi = 3.14159265358979323846;

// Asks for a *.env file through the open or save dialog; path stays empty when the user cancelled.
void chooseEnvelopePath(bool forSave, char (&path)[kPathSize])
{
    path[0] = 0;
    // Asked with one byte more than path holds: an answer that does not fit would be cut and name
    // another file, so it is refused as a cancel.
    char answer[kPathSize + 1] = {};
    const bool chosen = forSave ? platform::dialogs().chooseSaveFile(kMultiEnvelopeSaveTitle,
                                                                     kMultiEnvelopePattern, answer, sizeof answer)
                                : platform::dialogs().chooseOpenFile(
                                      kMultiEnvelopeLoadTitle, kMultiEnvelopePattern, answer, sizeof answer);
    // Ends the text inside the buffer even if the dialog filled it to the last byte. An answer of
    // 255 characters still fits path with its terminator; one of 256 is refused below.
    answer[kPathSize] = 0;
    const size_t length = std::strlen(answer);
    if (!chosen || length >= kPathSize)
        return;
    std::memcpy(path, answer, length + 1);
}
} // namespace

// Builds the menu for this press, runs it and hands the choice to runPreset or runMenuEntry.
// Entries that don't apply to hit are greyed instead of left out, so the numbers stay those of
// MenuEntry.
void CMultiEnvelopeEditor::showMultiEnvelopeMenu(CDrawContext* context, const CPoint& where, int hit)
{
    using namespace controls;
    effect = pluginOf(*this);
    if (!effect || !getFrame())
        return;
    const CRect anchor = popupRectAtMouse(*this, kPopupSize);
    COptionMenu* menu = makePopupMenu(anchor);
    COptionMenu* presets = makePopupMenu(anchor);
    const int n = pointCount;
    const bool onPoint = hit >= 0;
    // The order here must match MenuEntry. Separators are not counted, so the loop switch, the
    // seventh entry added, is number 5.
    menu->addEntry("Undo");
    menu->addEntry(onPoint ? "-GAdd Point" : "Add Point");
    menu->addEntry(onPoint && hit != 0 && hit != n - 1 ? "Del Point" : "-GDel Point");
    menu->addEntry(onPoint ? "Loop Start" : "-GLoop Start");
    menu->addEntry(onPoint ? "Loop End" : "-GLoop End");
    menu->addEntry("-");
    // The label names what the choice will do, not the present state; the test is the same as in
    // the kLoopSwitchEntry case, so the two must change together.
    menu->addEntry(param(kMenvLoopFirst + envelopeIndex) <= 0.5f ? "Loop On" : "Loop Off");
    for (const char* text : {"Loop All", "Copy", "Paste", "Clear", "Load", "Save", "-"})
        menu->addEntry(text);
    for (const char* name : kPresetNames)
        presets->addEntry(name);
    menu->addEntry(presets, "Presets");
    presets->forget(); // the main menu holds the only reference

    long index = -1;
    COptionMenu* chosen = runPopupMenu(*this, menu, context, index);
    // Both comparisons are made before the menu is closed, because the submenu belongs to the menu
    // and its pointer should not be relied on afterwards.
    const bool presetChosen = chosen == presets;
    const bool entryChosen = chosen == menu;
    closePopupMenu(*this, menu);
    if (presetChosen)
    {
        takeUndoSnapshot();
        runPreset(index);
    }
    else if (entryChosen)
        runMenuEntry(index, where, hit);
    doIdleStuff();
    setDirty(true);
}

// Removes an inner point by moving the later ones down a place in all three lanes. The first and
// last points are refused, so the envelope keeps both ends.
void CMultiEnvelopeEditor::deletePoint(int point)
{
    const int n = pointCount;
    if (point <= 0 || point >= n - 1)
        return;
    const int e = envelopeIndex;
    const int lanes[3] = {kMultiEnvPointTimeBase + kMultiEnvPointCount * e,
                          kMultiEnvPointLevelBase + kMultiEnvPointCount * e,
                          kMultiEnvCurveBase + kMultiEnvPointCount * e};
    // Runs upwards so that each value is read before it is overwritten. With n = 5 and point = 2,
    // point 3 moves to 2 and point 4 to 3; the old last slot keeps its value but falls outside the
    // count.
    for (int i = point; i <= n - 2; ++i)
        for (int lane : lanes)
            write(lane + i, param(lane + i + 1));
    // A loop point above the deleted one steps down with its point. One on the deleted point keeps
    // its index and so names the point that moved into it.
    const int loopStart = pointIndexAt(kMultiEnvLoopStartBase), loopEnd = pointIndexAt(kMultiEnvLoopEndBase);
    if (point < loopStart)
        writePointIndex(kMultiEnvLoopStartBase, loopStart - 1);
    if (point < loopEnd)
        writePointIndex(kMultiEnvLoopEndBase, loopEnd - 1);
    // The count is stored as the index of the last point, so the new count n - 1 is written as n -
    // 2.
    writePointIndex(kMultiEnvPointCountBase, n - 2);
    pointCount = n - 1;
}

void CMultiEnvelopeEditor::runMenuEntry(long entry, const CPoint& where, int hit)
{
    effect = controls::pluginOf(*this);
    if (!effect)
        return;
    const int e = envelopeIndex;
    const int timeBase = kMultiEnvPointTimeBase + kMultiEnvPointCount * e;
    const int levelBase = kMultiEnvPointLevelBase + kMultiEnvPointCount * e;
    const int curveBase = kMultiEnvCurveBase + kMultiEnvPointCount * e;
    const int n = pointCount;
    switch (entry)
    {
    case kUndoEntry:
        // The snapshot belongs to one M-Env; while another is shown, or before any snapshot (-1),
        // undo does nothing. Undo takes no snapshot itself, so choosing it again writes the same
        // values.
        if (undoEnvelope != e)
            break;
        for (int k = 0; k < kPoints; ++k)
        {
            write(timeBase + k, undoPoints[3 * k]);
            write(levelBase + k, undoPoints[3 * k + 1]);
            write(curveBase + k, undoPoints[3 * k + 2]);
        }
        for (int i = 0; i < kSettingCount; ++i)
            write(kSettingBases[i] + e, undoSettings[i]);
        break;
    case kAddPointEntry:
        takeUndoSnapshot();
        addPoint(where);
        break;
    case kDelPointEntry:
        // Checked before the snapshot, with the same limits as deletePoint, so that a refused
        // deletion does not use up the single undo level.
        if (hit > 0 && hit < n - 1)
        {
            takeUndoSnapshot();
            deletePoint(hit);
        }
        break;
    case kLoopStartEntry:
        if (hit >= 0)
            setLoopStart(hit);
        break;
    case kLoopEndEntry:
        if (hit >= 0)
            setLoopEnd(hit);
        break;
    case kLoopSwitchEntry:
        takeUndoSnapshot();
        write(kMenvLoopFirst + e, param(kMenvLoopFirst + e) <= 0.5f ? kLoopOnValue : 0.0f);
        break;
    case kLoopAllEntry:
        takeUndoSnapshot();
        // A raw 0.0 reads back as point 0, so the loop runs from the first point to the last, n -
        // 1.
        write(kMultiEnvLoopStartBase + e, 0.0f);
        writePointIndex(kMultiEnvLoopEndBase, n - 1);
        break;
    case kCopyEntry:
        multiEnvelopeClipboardValid = true;
        // Points come from the lanes of the last draw, settings straight from the parameters.
        // Point 2's level lands at index 7, and the settings start at index 48.
        for (int k = 0; k < kPoints; ++k)
        {
            multiEnvelopeClipboard[3 * k] = pointTimes[k];
            multiEnvelopeClipboard[3 * k + 1] = pointLevels[k];
            multiEnvelopeClipboard[3 * k + 2] = pointCurves[k];
        }
        for (int i = 0; i < kSettingCount; ++i)
            multiEnvelopeClipboard[3 * kPoints + i] = param(kSettingBases[i] + e);
        break;
    case kPasteEntry:
        if (!multiEnvelopeClipboardValid)
            break;
        // The bases are those of the M-Env shown now, so a copy made from one M-Env can be pasted
        // into another. All 16 points are written, whatever the count.
        for (int k = 0; k < kPoints; ++k)
        {
            write(timeBase + k, multiEnvelopeClipboard[3 * k]);
            write(levelBase + k, multiEnvelopeClipboard[3 * k + 1]);
            write(curveBase + k, multiEnvelopeClipboard[3 * k + 2]);
        }
        for (int i = 0; i < kSettingCount; ++i)
            write(kSettingBases[i] + e, multiEnvelopeClipboard[3 * kPoints + i]);
        break;
    case kClearEntry:
        // Leaves two points, a fall from level 1 to level 0 over the full length, with both loop
        // points on point 0. The unused points keep their old values.
        write(timeBase, 0.0f);
        write(levelBase, 1.0f);
        write(curveBase, 0.5f);
        write(timeBase + 1, 1.0f);
        write(levelBase + 1, 0.0f);
        write(curveBase + 1, 0.5f);
        pointCount = 2;
        writePointIndex(kMultiEnvPointCountBase, 1);
        write(kMultiEnvLoopStartBase + e, 0.0f);
        write(kMultiEnvLoopEndBase + e, 0.0f);
        break;
    case kLoadEntry:
        loadFromFile();
        break;
    case kSaveEntry:
        saveToFile();
        break;
    default:
        break;
    }
}

// Writes a shape into the shown M-Env, then its point count, then brings the loop points into
// range. Presets 0 to 4 keep the current number of points and spread them evenly; the others set n
// themselves. It takes no snapshot, so a caller that wants undo must take one first.
void CMultiEnvelopeEditor::runPreset(long preset)
{
    effect = controls::pluginOf(*this);
    if (!effect)
        return;
    const int e = envelopeIndex;
    const int timeBase = kMultiEnvPointTimeBase + kMultiEnvPointCount * e;
    const int levelBase = kMultiEnvPointLevelBase + kMultiEnvPointCount * e;
    const int curveBase = kMultiEnvCurveBase + kMultiEnvPointCount * e;
    int n = pointCount;
    auto point = [&](int i, float time, float level, float curve)
    {
        write(timeBase + i, time);
        write(levelBase + i, level);
        write(curveBase + i, curve);
    };
    // Position of point i from 0 to 1: with n = 5, point 1 gives 0.25. A single point would divide
    // by zero, hence the separate case.
    auto ramp = [&](int i) { return n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1); };
    auto sections = [&](int count)
    {
        // n is captured by reference, so this also sets the count written at the end. Each section
        // needs a point at both ends: 4 sections use 5 points, and 15 use all 16.
        n = count + 1;
        for (int i = 0; i < n; ++i)
            point(i, static_cast<float>(i) / static_cast<float>(count), 0.5f, 0.5f);
    };
    switch (preset)
    {
    case 0:
        for (int i = 0; i < n; ++i)
            point(i, ramp(i), ramp(i), 0.5f);
        break;
    case 1:
        for (int i = 0; i < n; ++i)
            point(i, ramp(i), 1.0f - ramp(i), 0.5f);
        break;
    case 2:
    case 3:
    case 4:
    {
        const float level = preset == 2 ? 1.0f : (preset == 3 ? 0.5f : 0.0f);
        for (int i = 0; i < n; ++i)
            point(i, ramp(i), level, 0.5f);
        break;
    }
    case 5:
        sections(4);
        break;
    case 6:
        sections(8);
        break;
    case 7:
        sections(15);
        break;
    case 8:
        n = kPoints;
        for (int i = 0; i < n; ++i)
        {
            // One full period over 16 points, so the first and last both sit at level 0.5. The
            // curve leans up to 0.04 from 0.5 in the direction of s: point 4 has s of about 0.995,
            // level 0.997 and curve 0.54.
            const float s = static_cast<float>(std::sin(2.0 * kPi * i / 15.0));
            point(i, static_cast<float>(i) / 15.0f, 0.5f + 0.5f * s, 0.5f + 0.04f * s);
        }
        break;
    case 9:
    {
        // The step is a very short segment from 0.499 to 0.5, which keeps the times in rising
        // order.
        const float times[4] = {0.0f, 0.499f, 0.5f, 1.0f}, levels[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        n = 4;
        for (int i = 0; i < n; ++i)
            point(i, times[i], levels[i], 0.5f);
        break;
    }
    case 10:
    {
        const float times[3] = {0.0f, 0.5f, 1.0f}, levels[3] = {0.0f, 1.0f, 0.0f};
        n = 3;
        for (int i = 0; i < n; ++i)
            point(i, times[i], levels[i], 0.5f);
        break;
    }
    default:
        break;
    }
    writePointIndex(kMultiEnvPointCountBase, n - 1);
    pointCount = n;
    // A preset with fewer points could leave a loop point beyond the last one. With the triangle's
    // 3 points, a loop end on 12 becomes 2, while one on 1 stays.
    if (pointIndexAt(kMultiEnvLoopStartBase) >= n)
        writePointIndex(kMultiEnvLoopStartBase, n - 1);
    if (pointIndexAt(kMultiEnvLoopEndBase) >= n)
        writePointIndex(kMultiEnvLoopEndBase, n - 1);
}

void CMultiEnvelopeEditor::loadFromFile()
{
    effect = controls::pluginOf(*this);
    if (!effect)
        return;
    char path[kPathSize];
    chooseEnvelopePath(false, path);
    // An empty path means cancelled or too long. The result can be ignored because a failed load
    // queues its own message; the target is the M-Env the parameter selects at that moment, not
    // envelopeIndex.
    if (path[0])
        loadMultiEnvelopeFile(*effect, path);
    setDirty(true);
}

void CMultiEnvelopeEditor::saveToFile()
{
    effect = controls::pluginOf(*this);
    if (!effect)
        return;
    char path[kPathSize];
    chooseEnvelopePath(true, path);
    if (path[0])
        saveMultiEnvelopeFile(*effect, path);
}

void CMultiEnvelopeEditor::getPointReadout(char* text, size_t capacity, long x, long y)
{
    effect = controls::pluginOf(*this);
    if (!effect || !text || capacity == 0)
        return;
    const int e = envelopeIndex;
    // The factor is 1/512, the width of the view. An x of 128 from the left edge gives 0.25, and a
    // y of 34 from the top gives 1 - 31/155 = 0.8; positions outside are limited to 0..1.
    const float u = controls::limitUnit(static_cast<float>(x - size.left) * 0.001953125f);
    const float level = controls::limitUnit(1.0f - static_cast<float>(y - size.top - 3) / 155.0f);
    const float length = param(kMultiEnvLengthBase + e);
    // Values below 0.5 mean that the envelope follows the tempo, so the sense is the reverse of an
    // on switch.
    if (param(kMultiEnvSyncBase + e) < 0.5f)
    {
        // The clamp keeps d inside syncLengthTable. A table entry of 0.5 makes the envelope 2
        // quarter beats long, so a quarter of the way across reads 0.50 qb.
        int d = static_cast<int>(length * kSyncDivisionFactor);
        d = d < 0 ? 0 : (d >= kSyncDivisionCount ? kSyncDivisionCount - 1 : d);
        const float quarterBeats = 4.0f * syncLengthTable[d];
        std::snprintf(text, capacity, "%.2f qb, %.1f %%", static_cast<double>(u * quarterBeats),
                      static_cast<double>(level * 100.0f));
    }
    else
    {
        // Length is exponential: 0 gives 1 ms, 0.5 gives 128 ms and 1 gives 16384 ms. At 0.5, a
        // quarter of the way across reads 32 ms; adding 0.5 before the floor rounds to the nearest
        // millisecond.
        const double ms = std::floor(std::pow(2.0, 14.0 * static_cast<double>(length)));
        std::snprintf(text, capacity, "%.0f ms, %.1f %%", std::floor(static_cast<double>(u) * ms + 0.5),
                      static_cast<double>(level * 100.0f));
    }
}
