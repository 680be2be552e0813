// The sign-on display.
#pragma once

#include "core/driver.h"

namespace pc98drv::internal {

// sign_on.cpp: the entry.
void ShowSignOn(Driver& d);

}  // namespace pc98drv::internal
