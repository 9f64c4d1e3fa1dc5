#pragma once
// The look every own control shares: its colours and the box it draws as a background.

#include "gui/DrawContext.h"

namespace controls
{
// Box backgrounds.
inline constexpr CColor kPanelColor = {24, 69, 112, 255};
// Outlines, grids, bars and normal text.
inline constexpr CColor kLineColor = {122, 199, 253, 255};
// Separators and disabled menu text.
inline constexpr CColor kDividerColor = {73, 134, 182, 255};
// Envelope curves.
inline constexpr CColor kCurveColor = {160, 231, 255, 255};
// Pressed, selected or current text and cells.
inline constexpr CColor kHighlightColor = {255, 255, 255, 255};

// Tag of the views that report to the editor but write no parameter through their tag.
inline constexpr long kUnboundTag = 9999;
// Tags from 0 up to this (exclusive) index a parameter.
inline constexpr long kParameterTagLimit = 2500;

// True when tag indexes a parameter.
inline bool isParameterTag(long tag)
{
    return tag >= 0 && tag < kParameterTagLimit;
}

// Fills rect with the panel colour and outlines (left, top)-(right - 1, bottom - 1) in outline:
// the outline runs along the rectangle's outermost pixels.
void drawBox(CDrawContext* context, const CRect& rect, const CColor& outline = kLineColor);
} // namespace controls
