// The platform trace's text through the C interface: the script's own trace writer
// (script/trace.h), so that an emulator's trace of its services reads as `run --trace` writes.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "pc98drv/pc98drv.h"
#include "script/trace.h"

using namespace pc98drv::internal;

namespace {

// The event's text; empty for an unknown kind.
std::string EventText(const pc98drv_trace_event& e) {
  switch (e.kind) {
    case PC98DRV_TRACE_DISPLAY_BIOS:
      return BiosCallText({e.function, static_cast<u8>(e.cx >> 8), e.segment, e.bx});
    case PC98DRV_TRACE_PORT_OUT:
      return PortWriteText({e.port, e.value});
    case PC98DRV_TRACE_DOS: {
      DosRequest q;
      q.function = e.function;
      q.bx = e.bx;
      q.segment = e.segment;
      q.dx = e.dx;
      q.result = {e.result.carry != 0, e.result.ax, e.result.bx};
      return DosRequestText(q);
    }
    case PC98DRV_TRACE_INTERRUPT_FLAG:
      return InterruptFlagText(e.enabled != 0);
  }
  return {};
}

}  // namespace

extern "C" const char* pc98drv_trace_header(void) {
  return kTraceHeader.data();  // a string literal: NUL-terminated
}

extern "C" size_t pc98drv_trace_line(const pc98drv_trace_event* event, int line, const char* caller,
                                     char* text, size_t size) {
  if (event == nullptr || caller == nullptr) return 0;
  try {
    const std::string event_text = EventText(*event);
    if (event_text.empty()) return 0;
    const std::string whole = TraceLine(line, caller, event_text);
    if (text != nullptr && size > 0) {
      const std::size_t n = std::min(whole.size(), size - 1);
      std::memcpy(text, whole.data(), n);
      text[n] = '\0';
    }
    return whole.size();
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
