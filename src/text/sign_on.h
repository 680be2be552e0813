// The sign-on display.
#pragma once

#include "driver/driver.h"

namespace pc98drv::internal {

// sign_on.cpp: the entry.
void ShowSignOn(Driver& d);

}  // namespace pc98drv::internal
