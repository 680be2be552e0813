// Driver-wide state of the shape entries (none carries over between calls so far).
#pragma once

namespace pc98drv {

struct ShapeState {};

}  // namespace pc98drv
