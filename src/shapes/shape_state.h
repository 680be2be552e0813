// Driver-wide state of the shape entries: none. Nothing carries over between calls; the span
// tables of thick lines and arcs live in the WorkBuffer for the length of one call.
#pragma once

namespace pc98drv {

struct ShapeState {};

}  // namespace pc98drv
