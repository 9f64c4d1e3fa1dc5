#pragma once
// The own controls' two line functions: an anti-aliased line between floating-point end points
// (Xiaolin Wu's algorithm, blended pixel by pixel into what the context holds) and a plain pen line
// between integer points. Both take the context's coordinates (its offset is added by the kit).

class CDrawContext;

// Blends a one-pixel line from (x0, y0) to (x1, y1) in the context's frame colour into the pixels it
// covers, each by its coverage (channels int(w x frame + (1 - w) x old); alpha plays no part). The
// line width and style are ignored. Coincident ends, and ends that are not finite numbers, paint
// nothing; every pixel is clipped to the context's clip rectangle and buffer, so the line never
// paints outside the view being drawn.
void drawAntialiasedLine(CDrawContext* context, float x0, float y0, float x1, float y1);

// moveTo (x0, y0), then lineTo (x1, y1) with the context's pen; the end point is not painted.
void drawLine(long x0, long y0, long x1, long y1, CDrawContext* context);
