#include "controls/ControlStyle.h"

namespace controls
{
void drawBox(CDrawContext* context, const CRect& rect, const CColor& outline)
{
    // The kit's fillRect leaves the first column and row out; the outline covers them.
    context->setFillColor(kPanelColor);
    context->fillRect(rect);
    context->setFrameColor(outline);
    context->drawRect(CRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1));
}
} // namespace controls
