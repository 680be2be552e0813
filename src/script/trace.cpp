/*
 * Renders the platform events a machine has recorded as lines of text and collects them for a
 * script run. The journal gives only the kind and order of events, while the details lie in
 * separate lists kept by the BIOS, DOS and interrupt models. PlatformTrace joins them by keeping a
 * position in the journal and in each list. A caller constructs it before the run and calls take
 * after each step, since whatever is new at that moment is credited to the line and caller passed
 * in.
 */
#include "script/trace.h"

#include "machine/hex.h"

namespace pc98drv::internal {
// Each display BIOS function shows the registers it reads besides AH; a function the driver
// never calls shows all that the model records.
std::string BiosCallText(const BiosCall& c) {
  std::string out = "int 18h AH=" + Hex(c.ah, 2);
  switch (c.ah) {
    case 0x40:
    case 0x41:
    case 0x0C:
    case 0x0D:
    case 0x11:
    case 0x12:
      break;
    case 0x42:
    case 0x4A:
      out += " CH=" + Hex(c.ch, 2);
      break;
    case 0x43:
      out += " DS:BX=" + Hex(c.ds, 4) + ":" + Hex(c.bx, 4);
      break;
    default:
      out += " BX=" + Hex(c.bx, 4) + " CH=" + Hex(c.ch, 2) + " DS=" + Hex(c.ds, 4);
      break;
  }
  return out;
}

std::string PortWriteText(const DisplayBios::PortWrite& w) {
  // Ports up to FFh are written with two digits, higher ones with four.
  return "out " + Hex(w.port, w.port > 0xFF ? 4 : 2) + "h, " + Hex(w.value, 2) + "h";
}

// Inputs as the function reads them, then the result: the carry flag and AX, and BX where a
// failing function reports the largest size there.
std::string DosRequestText(const DosRequest& q) {
  std::string out = "int 21h AH=" + Hex(q.function, 2);
  switch (q.function) {
    case 0x48:
      out += " BX=" + Hex(q.bx, 4);
      break;
    case 0x49:
      out += " ES=" + Hex(q.segment, 4);
      break;
    case 0x4A:
      out += " ES=" + Hex(q.segment, 4) + " BX=" + Hex(q.bx, 4);
      break;
    case 0x09:
      out += " DS:DX=" + Hex(q.segment, 4) + ":" + Hex(q.dx, 4);
      break;
    default:
      break;
  }
  // Function 09h shows only AL, the low byte of AX, and returns before the carry flag is added.
  if (q.function == 0x09) return out + " -> AL=" + Hex(q.result.ax & 0xFF, 2);
  out += " -> CF=" + std::string(q.result.carry ? "1" : "0") + " AX=" + Hex(q.result.ax, 4);
  if (q.result.carry && (q.function == 0x48 || q.function == 0x4A)) {
    out += " BX=" + Hex(q.result.bx, 4);
  }
  return out;
}

std::string InterruptFlagText(bool enabled) {
  return enabled ? "sti" : "cli";
}

std::string TraceLine(int line, std::string_view caller, std::string_view event) {
  std::string out = std::to_string(line) + ": ";
  out.append(caller).append(": ").append(event).push_back('\n');
  return out;
}

// Starting each position at the present size is what leaves out earlier records.
PlatformTrace::PlatformTrace(const Machine& machine)
    : machine_(machine),
      journalSeen_(machine.journal.events().size()),
      biosSeen_(machine.bios.calls().size()),
      portsSeen_(machine.bios.portWrites().size()),
      dosSeen_(machine.dos.requests().size()),
      flagSeen_(machine.interrupts.changes().size()) {}

void PlatformTrace::take(int line, std::string_view caller) {
  const auto& events = machine_.journal.events();
  const auto& calls = machine_.bios.calls();
  const auto& ports = machine_.bios.portWrites();
  const auto& requests = machine_.dos.requests();
  const auto& changes = machine_.interrupts.changes();
  // A model whose records were cleared starts again from its first record.
  if (biosSeen_ > calls.size()) biosSeen_ = 0;
  if (portsSeen_ > ports.size()) portsSeen_ = 0;
  if (dosSeen_ > requests.size()) dosSeen_ = 0;
  if (flagSeen_ > changes.size()) flagSeen_ = 0;
  // Each event uses up the next record of its own list: BiosCall, PortWrite, BiosCall reads
  // calls[0], ports[0], calls[1]. The lists must therefore be read in step with the journal.
  for (; journalSeen_ < events.size(); ++journalSeen_) {
    std::string event;
    switch (events[journalSeen_]) {
      case PlatformEvent::BiosCall:
        if (biosSeen_ < calls.size()) event = BiosCallText(calls[biosSeen_++]);
        break;
      case PlatformEvent::PortWrite:
        if (portsSeen_ < ports.size()) event = PortWriteText(ports[portsSeen_++]);
        break;
      case PlatformEvent::DosRequest:
        if (dosSeen_ < requests.size()) event = DosRequestText(requests[dosSeen_++]);
        break;
      case PlatformEvent::InterruptFlag:
        if (flagSeen_ < changes.size()) event = InterruptFlagText(changes[flagSeen_++]);
        break;
    }
    // An event whose list has no record left has no text and adds no line.
    if (!event.empty()) {
      lines_.push_back(TraceLine(line, caller, event));
      // TraceLine ends with a line feed, but lines_ holds its lines without one; text() adds it
      // back.
      lines_.back().pop_back();
    }
  }
}

std::string PlatformTrace::text() const {
  std::string out(kTraceHeader);
  for (const std::string& l : lines_) out.append(l).push_back('\n');
  return out;
}

}  // namespace pc98drv::internal
