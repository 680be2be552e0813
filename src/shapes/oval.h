// Circles and rounded ovals (obrounds), outlined and filled.
#pragma once

#include "driver/driver.h"
#include "shapes/line.h"

namespace pc98drv::internal {

// oval.cpp: the entries. The centre becomes the current position before any test; a filled
// obround is one ThickLine with round ends.
void DrawOval(Driver& d, i16 x, i16 y, i16 rx, i16 ry, u16 fill);
void DrawOvalRel(Driver& d, i16 dx, i16 dy, i16 rx, i16 ry, u16 fill);

// The shape of an oval: a circle, or two half circles joined by horizontal (wide) or vertical
// (tall) straight parts.
enum class OvalShape : u8 { Circle, Wide, Tall };

// The eight points of one midpoint step (x, y) around the current position; `reach` is the
// distance from the centre to each half circle's centre (0 for a circle).
void PlotOctants(Driver& d, OvalShape shape, i16 x, i16 y, i16 reach);
// Two rows of a filled circle around (cx, cy), each one Line's worth through `rows`: offsets k
// and half-width w are multiplied by the zoom divisor first, so the disc keeps its radius in
// screen pixels.
void DrawSpanPair(RowLines& rows, i16 cx, i16 cy, i16 k, i16 w);

}  // namespace pc98drv::internal
