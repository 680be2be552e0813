#include "interact/cursor.h"

namespace pc98drv {

void SetCursor(Driver& d, u16, i16, i16) { NotBuiltYet(d, 13); }
void SetCursorStyle(Driver& d, u16, i16) { NotBuiltYet(d, 14); }

}  // namespace pc98drv
