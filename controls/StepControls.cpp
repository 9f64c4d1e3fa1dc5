/*
 * Draws two kinds of 16-cell row and turns clicks on one of them into bit changes. A click on the
 * pattern row goes from pointer column to cell, flips that bit in the mask decoded from the value,
 * and stores the re-encoded mask before the listener is called. Drawing decodes the same value
 * again, so there is no separate mask to keep in step.
 */
#include "controls/StepControls.h"

#include "controls/ControlStyle.h"

namespace
{
constexpr int kCells = 16;
constexpr unsigned kAllSteps = 0xFFFF;
constexpr float kPatternReadScale = 65535.9f; // the float 65535.8984375
constexpr float kPatternWriteScale = 1.0f / 65536.0f;

long cellWidth(const CRect& rect)
{
    return rect.width() / kCells;
}
} // namespace

// ---- CStepPositionDisplay

CStepPositionDisplay::CStepPositionDisplay(const CRect& rect, int first)
    : CParamDisplay(rect, nullptr, 0), firstStep(first)
{
    setDirty(true);
}

void CStepPositionDisplay::setCurrentStep(int step)
{
    // Widened so that no step number can overflow the difference.
    const long long i = static_cast<long long>(step) - firstStep;
    const int cell = (i < 0 || i >= kCells) ? -1 : static_cast<int>(i);
    // The start value -2 differs from every result here, so the first call marks the display dirty
    // even when it yields -1. With firstStep 16, step 20 gives cell 4 and step 5 gives -1.
    if (cell != currentCell)
    {
        currentCell = cell;
        setDirty(true);
    }
}

void CStepPositionDisplay::draw(CDrawContext* context)
{
    controls::drawBox(context, size);
    if (currentCell >= 0)
    {
        const long w = cellWidth(size), x = size.left + currentCell * w;
        context->setFillColor(controls::kHighlightColor);
        context->fillRect(CRect(x + 1, size.top + 1, x + w - 2, size.bottom - 2));
    }
    setDirty(false);
}

void CStepPositionDisplay::mouse(CDrawContext*, CPoint&, long) {}

// ---- CStepPatternRow

CStepPatternRow::CStepPatternRow(const CRect& rect, CControlListener* controlListener, long controlTag)
    : CControl(rect, controlListener, controlTag, nullptr)
{
}

unsigned CStepPatternRow::pattern() const
{
    const float m = value * kPatternReadScale;
    if (!(m >= 0.0f))
        return 0; // negative values and NaN: no step on
    // Tested before the cast, since converting a float beyond the range of unsigned is undefined.
    // A value of 1.0 gives about 65535.9 and ends here.
    if (m >= static_cast<float>(kAllSteps))
        return kAllSteps;
    return static_cast<unsigned>(m);
}

float CStepPatternRow::valueForPattern(unsigned mask)
{
    // The added half keeps the value away from the edge where truncation would give a neighbour:
    // mask 9 becomes 9.5 / 65536, which pattern() reads as about 9.49 and cuts to 9.
    return (static_cast<float>(mask & kAllSteps) + 0.5f) * kPatternWriteScale;
}

void CStepPatternRow::draw(CDrawContext* context)
{
    const unsigned m = pattern();
    const long w = cellWidth(size);
    context->setFrameColor(controls::kLineColor);
    for (int i = 0; i < kCells; ++i)
    {
        const long x = size.left + i * w;
        context->setFillColor((m >> i) & 1 ? controls::kLineColor : controls::kPanelColor);
        context->fillRect(CRect(x, size.top, x + w - 2, size.bottom - 1));
        context->drawRect(CRect(x, size.top, x + w - 2, size.bottom - 1));
    }
    setDirty(false);
}

void CStepPatternRow::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!mouseEnabled || buttons == 0)
        return;
    if (buttons == -1)
        buttons = context ? context->getMouseButtons() : 0;
    if (!(buttons & (kLButton | kMButton | kRButton)))
        return;
    const long w = cellWidth(size);
    // Division truncates toward zero, so without the left-edge test a press just left of the row
    // would count as cell 0. A row narrower than 16 pixels has w = 0 and must not reach the
    // division.
    if (w <= 0 || where.h < size.left)
        return;
    const long cell = (where.h - size.left) / w;
    if (cell >= kCells)
        return;
    setValue(valueForPattern(pattern() ^ (1u << cell)));
    doIdleStuff();
    if (listener)
        listener->valueChanged(context, this);
}
