// The sign-on display.
#pragma once

#include "core/driver.h"

namespace pc98drv {

// sign_on.cpp: the entry.
void ShowSignOn(Driver& d);

}  // namespace pc98drv
