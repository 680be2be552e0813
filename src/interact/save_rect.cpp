#include "interact/save_rect.h"

namespace pc98drv {

void SaveRect(Driver& d, i16, i16, i16, i16) { NotBuiltYet(d, 49); }
void RestoreRect(Driver& d) { NotBuiltYet(d, 50); }

}  // namespace pc98drv
