#include "result/result.h"

namespace pc98drv::internal {

// FILE:LINE: error: MESSAGE, with the parts that are known.
std::string Error::text() const {
  std::string out;
  out.append(file);
  if (!file.empty() && line > 0) out.append(":").append(std::to_string(line));
  if (!out.empty()) out.append(": ");
  out.append("error: ").append(message);
  return out;
}

}  // namespace pc98drv::internal
