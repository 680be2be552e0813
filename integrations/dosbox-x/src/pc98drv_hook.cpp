/*
 * pc98drv_hook.cpp: the pc98drv display driver inside DOSBox-X's PC-98 mode.
 *
 * Copyright (C) 2026 the pc98drv authors.
 *
 * This file is part of the pc98drv integration with DOSBox-X. It is free software; you can
 * redistribute it and/or modify it under the terms of the GNU General Public License as
 * published by the Free Software Foundation; either version 2 of the License, or (at your
 * option) any later version. It is distributed WITHOUT ANY WARRANTY; see the file COPYING.
 *
 * The driver's image, loaded by the guest like any DOS program, enters the driver through
 * `int F1h` followed by an index byte. This file installs the handler of that vector, hands the
 * guest's registers and memory to pc98drv_trap, and answers the driver's platform requests with
 * the guest's own machine: DOS memory and printing through the guest's int 21h, the display BIOS
 * through its int 18h, port writes through DOSBox-X's I/O bus. The driver draws straight into
 * DOSBox-X's graphics planes and text layer (pc98drv_set_video_memory), so nothing is copied
 * before or after a trap.
 *
 * [pc98drv] in the configuration: enabled, trace (the platform trace file), timing (the time
 * marks file of the benchmark), state marks (the guest may save and load DOSBox-X's state).
 *
 * With enabled=false and a trace file the hook runs no driver: it watches a real-mode image of
 * the driver, whose own code DOSBox-X's CPU runs, and writes the same trace of it. The DOS and
 * display BIOS requests made from the image's code segment are seen through vectors 21h and 18h,
 * which lead here first and then on to the guest's own handlers; its writes to port 6Ah through
 * that port's handler; its cli and sti through DOSBox-X's own CPU_CLI and CPU_STI, which the
 * link wraps (build.sh); the line and the entry from the program's line marks.
 */

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "dosbox.h"
#include "callback.h"
#include "control.h"
#include "cpu.h"
#include "inout.h"
#include "logging.h"
#include "mem.h"
#include "regs.h"
#include "setup.h"
#include "vga.h"

#include <pc98drv/pc98drv.h>

void pc98_port6A_command_write(unsigned char b);  // DOSBox-X's (hardware/vga_pc98_crtc.cpp)
extern bool noremark_save_state;  // DOSBox-X's: no prompt for a remark when a state is saved
void DestroyConditionFlags(void);  // DOSBox-X's (cpu/lazyflags.h): FLAGS as set, not as computed

namespace {

// int F1h from code that is not the driver's image, with AX = a marker (PC98DRV_MARKER_*), is a
// request to this hook: the program tells the trace which line of its script runs (BX), or asks
// for a time mark (BX = the mark's number) in the timing file. With `state marks`, the program
// may also save DOSBox-X's state into slot BX and load it again: the tests of the driver's part
// of a save state. A save answers AX = 0; the program then resumes from the load with AX = 1 at
// the same place, after the save's int F1h. AX = FFFFh is a refusal.

// With a timing file, one trap in this many is timed: reading the clock three times costs more
// than the library's part of a trap, and the benchmark's loops must not pay it each time.
constexpr uint64_t kTimedEvery = 256;

using Clock = std::chrono::steady_clock;

struct Hook {
	bool enabled = false;
	std::string tracePath;
	std::string timingPath;
	bool stateMarks = false;
	bool savedSlots[SaveState::SLOT_COUNT * SaveState::MAX_PAGE] = {};
	bool haveCallback = false;
	Bitu callback = 0;
	pc98drv_driver* driver = nullptr;
	uint16_t segment = 0;  // where the attached image lies; 0 = none attached
	uint32_t ram = 0;      // the guest's RAM below A0000h: its conventional memory, read directly
	uint8_t* planes[4] = {};
	uint8_t* text = nullptr;
	// By trap index: whether the entry may change the screen (pc98drv_entry_changes_screen),
	// asked once instead of on every trap.
	bool changesScreen[256] = {};

	FILE* trace = nullptr;
	int line = 0;
	const char* caller = "init";

	bool watching = false;  // no driver: a real-mode image's requests are traced
	Bitu watch21 = 0, watch18 = 0;
	RealPt old21 = 0, old18 = 0;  // the guest's own handlers, called on from the watch

	FILE* timing = nullptr;
	uint64_t traps = 0;      // every trap the driver ran
	uint64_t timedTraps = 0; // those of them timed (kTimedEvery)
	uint64_t libraryNs = 0;
	uint64_t handlerNs = 0;
	uint64_t clockNs = 0;  // what one reading of the clock costs, taken off the times measured
	Clock::time_point start = Clock::now();
};

Hook hook;

uint8_t GuestByte(uint16_t segment, uint16_t offset);
uint16_t GuestWord(uint16_t segment, uint16_t offset);

uint64_t Ns(Clock::duration d) {
	return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// An output file of the configuration, made when first written, its first line `head`: true
// when `file` is open. A file that cannot be made is logged and not tried again (`path` cleared).
bool Opened(FILE*& file, std::string& path, const char* what, const char* head) {
	if (file != nullptr) return true;
	if (path.empty()) return false;
	file = fopen(path.c_str(), "w");
	if (file == nullptr) {
		LOG_MSG("pc98drv: cannot write the %s file %s", what, path.c_str());
		path.clear();
		return false;
	}
	fputs(head, file);
	return true;
}

// One event of the platform trace, in the library's own words for it (those of `pc98drv run
// --trace`).
void Trace(const pc98drv_trace_event& event) {
	if (!Opened(hook.trace, hook.tracePath, "trace", pc98drv_trace_header())) return;
	char text[160];
	const size_t length = pc98drv_trace_line(&event, hook.line, hook.caller, text, sizeof text);
	if (length == 0) return;
	fwrite(text, 1, std::min(length, sizeof text - 1), hook.trace);
	fflush(hook.trace);
}

pc98drv_trace_event TraceEvent(int kind) {
	pc98drv_trace_event event;
	memset(&event, 0, sizeof event);
	event.kind = kind;
	return event;
}

// The guest's registers around a nested interrupt: the driver's request must leave the
// interrupted program exactly as it was.
struct SavedRegisters {
	uint32_t eax = reg_eax, ebx = reg_ebx, ecx = reg_ecx, edx = reg_edx;
	uint32_t esi = reg_esi, edi = reg_edi, ebp = reg_ebp;
	uint16_t dataSegment = SegValue(ds), extraSegment = SegValue(es);
	uint32_t flags = reg_flags;
	~SavedRegisters() {
		reg_eax = eax; reg_ebx = ebx; reg_ecx = ecx; reg_edx = edx;
		reg_esi = esi; reg_edi = edi; reg_ebp = ebp;
		SegSet16(ds, dataSegment);
		SegSet16(es, extraSegment);
		reg_flags = flags;
	}
};

struct DosAnswer {
	bool carry;
	uint16_t ax, bx;
};

DosAnswer Dos(uint8_t function, uint16_t bx, uint16_t extraSegment, uint16_t dataSegment, uint16_t dx) {
	SavedRegisters saved;
	reg_ah = function;
	reg_bx = bx;
	reg_dx = dx;
	SegSet16(es, extraSegment);
	SegSet16(ds, dataSegment);
	CALLBACK_RunRealInt(0x21);
	return DosAnswer{(reg_flags & FLAG_CF) != 0, reg_ax, reg_bx};
}

// A DOS request as the driver made it (the inputs the function reads) and as the guest's DOS
// answered it.
pc98drv_dos_result TraceDos(uint8_t function, uint16_t bx, uint16_t segment, uint16_t dx, const DosAnswer& a) {
	const pc98drv_dos_result result{a.carry, a.ax, a.bx};
	pc98drv_trace_event event = TraceEvent(PC98DRV_TRACE_DOS);
	event.function = function;
	event.bx = bx;
	event.segment = segment;
	event.dx = dx;
	event.result = result;
	Trace(event);
	return result;
}

pc98drv_dos_result DosAllocate(void*, uint16_t paragraphs) {
	const DosAnswer a = Dos(0x48, paragraphs, SegValue(es), SegValue(ds), reg_dx);
	return TraceDos(0x48, paragraphs, 0, 0, a);
}

pc98drv_dos_result DosFree(void*, uint16_t segment) {
	const DosAnswer a = Dos(0x49, reg_bx, segment, SegValue(ds), reg_dx);
	return TraceDos(0x49, 0, segment, 0, a);
}

pc98drv_dos_result DosResize(void*, uint16_t segment, uint16_t paragraphs) {
	const DosAnswer a = Dos(0x4A, paragraphs, segment, SegValue(ds), reg_dx);
	return TraceDos(0x4A, paragraphs, segment, 0, a);
}

void DosPrint(void*, uint16_t dataSegment, uint16_t dx) {
	const DosAnswer a = Dos(0x09, reg_bx, SegValue(es), dataSegment, dx);
	TraceDos(0x09, 0, dataSegment, dx, a);
}

void TraceDisplayBios(uint8_t ah, uint16_t bx, uint16_t cx, uint16_t dataSegment) {
	pc98drv_trace_event event = TraceEvent(PC98DRV_TRACE_DISPLAY_BIOS);
	event.function = ah;
	event.bx = bx;
	event.cx = cx;
	event.segment = dataSegment;
	Trace(event);
}

void DisplayBios(void*, uint8_t ah, uint16_t bx, uint16_t cx, uint16_t dataSegment) {
	TraceDisplayBios(ah, bx, cx, dataSegment);
	SavedRegisters saved;
	reg_ah = ah;
	reg_bx = bx;
	reg_cx = cx;
	SegSet16(ds, dataSegment);
	CALLBACK_RunRealInt(0x18);
}

void TracePortOut(uint16_t port, uint8_t value) {
	pc98drv_trace_event event = TraceEvent(PC98DRV_TRACE_PORT_OUT);
	event.port = port;
	event.value = value;
	Trace(event);
}

void PortOut(void*, uint16_t port, uint8_t value) {
	TracePortOut(port, value);
	IO_WriteB(port, value);
}

void InterruptFlag(void*, int enabled) {
	pc98drv_trace_event event = TraceEvent(PC98DRV_TRACE_INTERRUPT_FLAG);
	event.enabled = enabled;
	Trace(event);
}

// A real-mode image of the driver begins with the jump to InitDriver, which begins with a
// short jump over its cli and sti routines.
bool IsRealModeImage(uint16_t cs) {
	static const uint8_t head[] = {0xE9, 0xD8, 0x00};
	static const uint8_t init[] = {0xEB, 0x06, 0xFA, 0x66, 0xC3, 0xFB, 0x66, 0xC3};
	for (uint16_t i = 0; i < sizeof head; ++i)
		if (GuestByte(cs, i) != head[i]) return false;
	for (uint16_t i = 0; i < sizeof init; ++i)
		if (GuestByte(cs, (uint16_t)(0xDB + i)) != init[i]) return false;
	return true;
}

// The interrupt frame's CS: who made the request.
uint16_t CallerSegment() {
	return GuestWord(SegValue(ss), (uint16_t)(reg_sp + 2));
}

// The watch's vector code: the callback, then a far jump on to the guest's own handler (for
// every other caller), then an IRET (for the image's requests, answered here through that
// handler and traced).
void WriteWatchCode(Bitu callback, RealPt old) {
	const PhysPt at = CALLBACK_PhysPointer(callback);
	phys_writeb(at + 4, 0xEA);
	phys_writew(at + 5, RealOff(old));
	phys_writew(at + 7, RealSeg(old));
	phys_writeb(at + 9, 0xCF);
}

// Runs the guest's own handler of `vector` on the image's registers, as the image's int would,
// with the watch's vector out of its way; the carry goes back through the frame the IRET pops.
void CallGuestHandler(uint8_t vector, Bitu callback, RealPt old) {
	RealSetVec(vector, old);
	CALLBACK_RunRealInt(vector);
	RealSetVec(vector, CALLBACK_RealPointer(callback));
	const uint16_t frame = (uint16_t)(reg_sp + 4);
	const uint16_t flags = GuestWord(SegValue(ss), frame);
	real_writew(SegValue(ss), frame, (uint16_t)((flags & ~FLAG_CF) | (reg_flags & FLAG_CF)));
	reg_ip = (uint16_t)(RealOff(CALLBACK_RealPointer(callback)) + 9);
}

// The image's DOS requests, traced with the inputs each function reads, as DosAllocate and the
// others trace the library's.
Bitu Watch_Int21(void) {
	if (!IsRealModeImage(CallerSegment())) return CBRET_NONE;
	const uint8_t ah = reg_ah;
	const uint16_t bx = reg_bx, extra = SegValue(es), data = SegValue(ds), dx = reg_dx;
	CallGuestHandler(0x21, hook.watch21, hook.old21);
	const DosAnswer a{(reg_flags & FLAG_CF) != 0, reg_ax, reg_bx};
	switch (ah) {
	case 0x48: TraceDos(0x48, bx, 0, 0, a); break;
	case 0x49: TraceDos(0x49, 0, extra, 0, a); break;
	case 0x4A: TraceDos(0x4A, bx, extra, 0, a); break;
	case 0x09: TraceDos(0x09, 0, data, dx, a); break;
	default: TraceDos(ah, bx, extra, dx, a); break;
	}
	return CBRET_NONE;
}

Bitu Watch_Int18(void) {
	if (!IsRealModeImage(CallerSegment())) return CBRET_NONE;
	TraceDisplayBios(reg_ah, reg_bx, reg_cx, SegValue(ds));
	CallGuestHandler(0x18, hook.watch18, hook.old18);
	return CBRET_NONE;
}

void Watch_Port6A(Bitu, Bitu value, Bitu) {
	if (IsRealModeImage(SegValue(cs))) TracePortOut(0x6A, (uint8_t)value);
	pc98_port6A_command_write((unsigned char)value);
}

bool CreateDriver() {
	if (hook.driver != nullptr) return true;
	pc98drv_services services;
	memset(&services, 0, sizeof services);
	services.size = sizeof services;
	services.dos_allocate = DosAllocate;
	services.dos_free = DosFree;
	services.dos_resize = DosResize;
	services.dos_print = DosPrint;
	services.display_bios = DisplayBios;
	services.port_out = PortOut;
	services.interrupt_flag = InterruptFlag;
	const pc98drv_error e = pc98drv_create(MemBase, 0x100000, &services, &hook.driver);
	if (e != PC98DRV_OK) {
		LOG_MSG("pc98drv: cannot create the driver: %s", pc98drv_strerror(e));
		hook.driver = nullptr;
		return false;
	}
	hook.segment = 0;
	hook.text = nullptr;
	hook.ram = (uint32_t)std::min<Bitu>(MEM_TotalPages() * 4096u, 0xA0000u);
	for (int i = 0; i < 256; ++i) hook.changesScreen[i] = pc98drv_entry_changes_screen(i) > 0;
	return true;
}

// The driver's planes are the graphics planes of the page the CPU reaches (port A6h), its text
// layer the emulator's text RAM. DOSBox-X keeps both apart from guest RAM, as the card does.
void PointAtVideoMemory() {
	uint8_t* const page = pc98_pgraph_current_cpu_page;
	uint8_t* const text = VRAM98_TEXT;
	bool same = hook.text == text;
	for (unsigned k = 0; k < 4; ++k) same = same && hook.planes[k] == page + pc98_pgram_bitplane_offset(k);
	if (same) return;
	pc98drv_video_memory video;
	memset(&video, 0, sizeof video);
	video.size = sizeof video;
	for (unsigned k = 0; k < 4; ++k) video.planes[k] = page + pc98_pgram_bitplane_offset(k);
	video.text = text;
	const pc98drv_error e = pc98drv_set_video_memory(hook.driver, &video);
	if (e != PC98DRV_OK) {
		LOG_MSG("pc98drv: cannot point the driver at the video memory: %s", pc98drv_strerror(e));
		return;
	}
	for (unsigned k = 0; k < 4; ++k) hook.planes[k] = video.planes[k];
	hook.text = text;
}

// The processor time of the emulation thread: DOSBox-X paces its emulation against the clock
// (with cycles=max it still sleeps between slices), so the wall clock would count its pauses.
uint64_t ThreadNs() {
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

void TimeMark(uint16_t mark) {
	if (hook.timing == nullptr) {
		if (!Opened(hook.timing, hook.timingPath, "timing",
		            "# mark thread_cpu_ns wall_ns timed_traps library_ns handler_ns\n"))
			return;
		// On some hosts a reading costs as much as the library's part of a trap.
		constexpr int kReadings = 1000;
		const Clock::time_point first = Clock::now();
		for (int i = 0; i < kReadings; ++i) (void)Clock::now();
		hook.clockNs = Ns(Clock::now() - first) / (kReadings + 1);
	}
	fprintf(hook.timing, "%u %llu %llu %llu %llu %llu\n", mark, (unsigned long long)ThreadNs(),
	        (unsigned long long)Ns(Clock::now() - hook.start), (unsigned long long)hook.timedTraps,
	        (unsigned long long)hook.libraryNs, (unsigned long long)hook.handlerNs);
	fflush(hook.timing);
}

// A save or a load of DOSBox-X's whole state, asked for by the guest, without the remark prompt.
// Only a slot this session saved is loaded (DOSBox-X answers a missing one with a message box).
// A load puts the CPU back where the save left it, inside this handler with AX = 5053h: the
// program goes on after the save's int F1h, told by AX = 1.
void StateMark(bool save, uint16_t slot) {
	if (slot >= SaveState::SLOT_COUNT * SaveState::MAX_PAGE || (!save && !hook.savedSlots[slot])) {
		reg_ax = 0xFFFF;
		return;
	}
	const bool remark = noremark_save_state;
	noremark_save_state = true;
	try {
		if (save) {
			SaveState::instance().save(slot);
			hook.savedSlots[slot] = true;
			reg_ax = 0;
		} else {
			SaveState::instance().load(slot);
			reg_ax = reg_ax == PC98DRV_MARKER_SAVE ? 1 : 0xFFFF;
		}
	} catch (const SaveState::Error& e) {
		LOG_MSG("pc98drv: the state mark failed: %s", e.c_str());
		reg_ax = 0xFFFF;
	}
	noremark_save_state = remark;
}

// The trap's own reads, of the guest's stack and of the image's code, both in conventional
// memory: straight from the guest's RAM below A0000h (hook.ram), through DOSBox-X's memory
// handlers elsewhere.
uint8_t GuestByte(uint16_t segment, uint16_t offset) {
	const uint32_t at = ((uint32_t)segment << 4) + offset;
	if (at < hook.ram) return host_readb(MemBase + at);
	return real_readb(segment, offset);
}

uint16_t GuestWord(uint16_t segment, uint16_t offset) {
	const uint32_t at = ((uint32_t)segment << 4) + offset;
	if (at + 1 < hook.ram) return host_readw(MemBase + at);
	return real_readw(segment, offset);
}

// The trap goes back to the entry's code after the index byte: a near jump to the return stub,
// a RETF n. In real mode, with no single step and no NMI being served, the callback's IRET, that
// jump and that RETF are done here, as the CPU would do them: the guest goes on straight at its
// own return address, three transfers fewer through the CPU core on every call. Code of any
// other shape takes the IRET as usual.
bool ReturnedHere(uint16_t stack, uint16_t sp, uint16_t stub, uint16_t ip, uint16_t flags) {
	if (cpu.pmode || CPU_NMI_active || (flags & FLAG_TF) != 0) return false;
	uint8_t op = GuestByte(stub, ip);
	if (op == 0xE9) {  // jmp rel16
		ip = (uint16_t)(ip + 3 + GuestWord(stub, (uint16_t)(ip + 1)));
		op = GuestByte(stub, ip);
	}
	if (op != 0xCA && op != 0xCB) return false;
	const uint16_t bytes = op == 0xCA ? GuestWord(stub, (uint16_t)(ip + 1)) : 0;
	const uint16_t frame = (uint16_t)(sp + 6);  // past the IRET's IP, CS and FLAGS
	const uint16_t returnIp = GuestWord(stack, frame);
	const uint16_t returnCs = GuestWord(stack, (uint16_t)(frame + 2));
	reg_sp = (uint16_t)(frame + 4 + bytes);
	// As the IRET would: the flags are those of the frame, whatever the driver's requests to the
	// guest's DOS and BIOS left in the CPU's lazily computed ones.
	CPU_SetFlags(flags, FMASK_ALL & 0xffff);
	DestroyConditionFlags();
	SegSet16(cs, returnCs);
	reg_eip = returnIp;
	return true;
}

// int F1h from outside an image: a marker, answered here, or a stray interrupt. Returns false
// for a marker this hook does not answer.
bool AnswerMarker() {
	switch (reg_ax) {
	case PC98DRV_MARKER_LINE:
		hook.line = reg_bx;
		return true;
	case PC98DRV_MARKER_TIME:
		TimeMark(reg_bx);
		return true;
	case PC98DRV_MARKER_SAVE:
	case PC98DRV_MARKER_LOAD:
		if (!hook.stateMarks) return false;
		StateMark(reg_ax == PC98DRV_MARKER_SAVE, reg_bx);
		return true;
	default:
		return false;
	}
}

// The driver follows the image the trap came from: a trap from code at another segment attaches
// the image there, if one lies there. False when none does.
bool Attach(uint16_t cs) {
	if (cs == hook.segment) return true;
	if (pc98drv_attach_image(hook.driver, cs) != PC98DRV_OK) return false;
	hook.segment = cs;
	return true;
}

// The trace names the entry that runs; looked up only for a trace.
void NameCaller(uint8_t index) {
	if (hook.tracePath.empty()) return;
	const char* name = index == PC98DRV_INIT_DRIVER ? "init" : pc98drv_entry_name(index);
	hook.caller = name != nullptr ? name : "?";
}

// With a timing file, one trap in kTimedEvery: the time of the whole handler and of the library's
// part of it, each less the readings of the clock inside it. The clock is read only for the traps
// that are timed.
class TrapTiming {
public:
	TrapTiming() : timed_(!hook.timingPath.empty() && hook.traps % kTimedEvery == 0) {
		if (timed_) began_ = Clock::now();
	}
	void called() {
		if (timed_) called_ = Clock::now();
	}
	void returned() {
		if (timed_) returned_ = Clock::now();
	}
	// At the end of a trap the driver ran.
	void ran() {
		++hook.traps;
		if (!timed_) return;
		++hook.timedTraps;
		// One reading lies between `called` and `returned`, three between `began` and the end.
		const uint64_t library = Ns(returned_ - called_), handler = Ns(Clock::now() - began_);
		hook.libraryNs += library > hook.clockNs ? library - hook.clockNs : 0;
		hook.handlerNs += handler > 3 * hook.clockNs ? handler - 3 * hook.clockNs : 0;
	}

private:
	bool timed_;
	Clock::time_point began_, called_, returned_;
};

// The trap itself: the guest's registers (SP above the interrupt frame) to pc98drv_trap, which
// leaves AX, DX, IP and the interrupt flag in `r`.
pc98drv_error Trap(pc98drv_registers& r, TrapTiming& timing) {
	timing.called();
	pc98drv_error e = pc98drv_trap(hook.driver, &r);
	if (e == PC98DRV_ERROR_NOT_AN_ENTRY && pc98drv_attach_image(hook.driver, r.cs) == PC98DRV_OK)
		e = pc98drv_trap(hook.driver, &r);  // another image now lies where the old one lay
	timing.returned();
	return e;
}

// After the trap: its result to the guest, a new frame when the entry may have drawn, and the
// guest on its way, at its own return address where ReturnedHere can, through the IRET elsewhere.
void Resume(const pc98drv_registers& r, uint8_t index, uint16_t stack, uint16_t sp, uint16_t flags) {
	reg_ax = r.ax;
	reg_dx = r.dx;
	const uint16_t newFlags = (uint16_t)((flags & ~FLAG_IF) | (r.flags & FLAG_IF));
	if (hook.changesScreen[index]) vga.draw.must_complete_frame = true;
	if (!ReturnedHere(stack, sp, r.cs, r.ip, newFlags)) {
		real_writew(stack, sp, r.ip);
		real_writew(stack, (uint16_t)(sp + 4), newFlags);
	}
}

// The interrupt frame of `int F1h` is on the guest's stack: IP (already past the instruction,
// at the index byte), CS, FLAGS. The driver's registers are those of the `int` itself.
Bitu Int_F1(void) {
	TrapTiming timing;
	const uint16_t stack = SegValue(ss);
	const uint16_t sp = reg_sp;
	const uint16_t ip = GuestWord(stack, sp);
	const uint16_t cs = GuestWord(stack, (uint16_t)(sp + 2));
	const uint16_t flags = GuestWord(stack, (uint16_t)(sp + 4));
	if (hook.watching) {
		// No driver here: only the program's line marks, which also name the entry (CX).
		if (reg_ax == PC98DRV_MARKER_LINE) {
			hook.line = reg_bx;
			const char* name = reg_cx == 0xFFFF ? "init" : pc98drv_entry_name((int)reg_cx);
			hook.caller = name != nullptr ? name : "?";
		}
		return CBRET_NONE;
	}
	if (!CreateDriver()) return CBRET_NONE;
	if (!Attach(cs)) {
		if (!AnswerMarker())
			LOG_MSG("pc98drv: int F1h at %04X:%04X outside a driver image", cs, (uint16_t)(ip - 2));
		return CBRET_NONE;
	}
	const uint8_t index = GuestByte(cs, ip);
	NameCaller(index);
	PointAtVideoMemory();

	pc98drv_registers r;
	r.ax = reg_ax; r.bx = reg_bx; r.cx = reg_cx; r.dx = reg_dx;
	r.si = reg_si; r.di = reg_di; r.bp = reg_bp; r.sp = (uint16_t)(sp + 6);
	r.cs = cs; r.ds = SegValue(ds); r.es = SegValue(es); r.ss = stack;
	r.ip = ip; r.flags = flags;
	const pc98drv_error e = Trap(r, timing);
	if (e != PC98DRV_OK) {
		LOG_MSG("pc98drv: trap at %04X:%04X refused: %s", cs, (uint16_t)(ip - 2), pc98drv_strerror(e));
		return CBRET_NONE;
	}
	Resume(r, index, stack, sp, flags);
	timing.ran();
	return CBRET_NONE;
}

// The vectors and the port handler of the watch, set again whenever a DOS is ready.
void InstallWatch() {
	if (hook.watch21 == 0) {
		hook.watch21 = CALLBACK_Allocate();
		hook.watch18 = CALLBACK_Allocate();
	}
	const RealPt at21 = CALLBACK_RealPointer(hook.watch21), at18 = CALLBACK_RealPointer(hook.watch18);
	if (RealGetVec(0x21) != at21) hook.old21 = RealGetVec(0x21);
	if (RealGetVec(0x18) != at18) hook.old18 = RealGetVec(0x18);
	CALLBACK_Setup(hook.watch21, &Watch_Int21, CB_IRET, "pc98drv watch int 21h");
	CALLBACK_Setup(hook.watch18, &Watch_Int18, CB_IRET, "pc98drv watch int 18h");
	WriteWatchCode(hook.watch21, hook.old21);
	WriteWatchCode(hook.watch18, hook.old18);
	RealSetVec(0x21, at21);
	RealSetVec(0x18, at18);
	IO_RegisterWriteHandler(0x6A, &Watch_Port6A, IO_MB);
	hook.ram = (uint32_t)std::min<Bitu>(MEM_TotalPages() * 4096u, 0xA0000u);
	hook.watching = true;
}

void InstallVector() {
	if (!IS_PC98_ARCH) return;
	if (!hook.enabled && hook.tracePath.empty()) return;
	if (!hook.haveCallback) {
		hook.callback = CALLBACK_Allocate();
		hook.haveCallback = true;
	}
	// The callback's code is written again each time: a reset may have cleared the area.
	CALLBACK_Setup(hook.callback, &Int_F1, CB_IRET, "pc98drv int F1h");
	RealSetVec(0xF1, CALLBACK_RealPointer(hook.callback));
	if (!hook.enabled) InstallWatch();
}

void ReadConfig() {
	Section_prop* section = static_cast<Section_prop*>(control->GetSection("pc98drv"));
	if (section == nullptr) return;
	hook.enabled = section->Get_bool("enabled");
	hook.tracePath = section->Get_string("trace");
	hook.timingPath = section->Get_string("timing");
	hook.stateMarks = section->Get_bool("state marks");
}

void ForgetDriver() {
	pc98drv_destroy(hook.driver);
	hook.driver = nullptr;
	hook.segment = 0;
	hook.text = nullptr;
	for (auto& p : hook.planes) p = nullptr;
}

void OnDosKernelReady(Section*) {
	ReadConfig();
	InstallVector();
}

// A guest that boots its own DOS starts from the boot sector with the vector table as the
// BIOS left it; the vector is set again for it.
void OnGuestBoot(Section*) {
	ForgetDriver();
	InstallVector();
}

void OnReset(Section*) {
	ForgetDriver();
}

void OnExit(Section*) {
	ForgetDriver();
	if (hook.trace != nullptr) fclose(hook.trace);
	if (hook.timing != nullptr) fclose(hook.timing);
	hook.trace = nullptr;
	hook.timing = nullptr;
}

// The driver keeps its state outside guest memory; a DOSBox-X save state carries it beside the
// guest's memory: the segment of the attached image (a word) and the size of the driver's state
// (a double word), both little-endian as the driver's state itself is, whatever the host, then
// the driver's own state.
class SerializePC98Drv : public SaveState::Component {
public:
	SerializePC98Drv() { SaveState::instance().registerComponent("pc98drv", *this); }

private:
	static constexpr unsigned kHeadBytes = 6;

	void getBytes(std::ostream& stream) override {
		std::vector<uint8_t> state;
		uint16_t segment = 0;
		if (hook.driver != nullptr && hook.segment != 0) {
			state.resize(pc98drv_state_size());
			if (pc98drv_save_state(hook.driver, state.data(), state.size(), nullptr) == PC98DRV_OK)
				segment = hook.segment;
			else
				state.clear();
		}
		const uint32_t size = (uint32_t)state.size();
		uint8_t head[kHeadBytes];
		for (unsigned i = 0; i < 2; ++i) head[i] = (uint8_t)(segment >> (8 * i));
		for (unsigned i = 0; i < 4; ++i) head[2 + i] = (uint8_t)(size >> (8 * i));
		stream.write(reinterpret_cast<const char*>(head), sizeof head);
		if (size != 0) stream.write(reinterpret_cast<const char*>(state.data()), size);
	}

	void setBytes(std::istream& stream) override {
		uint8_t head[kHeadBytes] = {};
		stream.read(reinterpret_cast<char*>(head), sizeof head);
		const uint16_t segment = (uint16_t)(head[0] | head[1] << 8);
		uint32_t size = 0;
		for (unsigned i = 0; i < 4; ++i) size |= (uint32_t)head[2 + i] << (8 * i);
		if (!stream) size = 0;
		std::vector<uint8_t> state(size);
		if (size != 0) stream.read(reinterpret_cast<char*>(state.data()), size);
		ForgetDriver();
		if (segment == 0 || size == 0 || !stream) return;
		// The guest memory is back already: the image lies where it lay when saved.
		if (!CreateDriver()) return;
		pc98drv_error e = pc98drv_attach_image(hook.driver, segment);
		if (e == PC98DRV_OK) e = pc98drv_restore_state(hook.driver, state.data(), state.size());
		if (e != PC98DRV_OK) {
			LOG_MSG("pc98drv: the saved driver state does not load: %s", pc98drv_strerror(e));
			ForgetDriver();
			return;
		}
		hook.segment = segment;
	}
};

SerializePC98Drv serializer;

}  // namespace

// DOSBox-X's CPU_CLI and CPU_STI (cpu/cpu.cpp), wrapped by the link (build.sh): what a
// watched real-mode image does to the interrupt flag goes into the trace.
extern "C" bool __real__Z7CPU_CLIv(void);
extern "C" bool __real__Z7CPU_STIv(void);
extern "C" bool __wrap__Z7CPU_CLIv(void) {
	const bool fault = __real__Z7CPU_CLIv();
	if (!fault && hook.watching && IsRealModeImage(SegValue(cs))) InterruptFlag(nullptr, 0);
	return fault;
}
extern "C" bool __wrap__Z7CPU_STIv(void) {
	const bool fault = __real__Z7CPU_STIv();
	if (!fault && hook.watching && IsRealModeImage(SegValue(cs))) InterruptFlag(nullptr, 1);
	return fault;
}

// DOS calls this when a program ends, before it frees the program's memory. When that memory
// holds the attached image, the driver goes with it: a program that loads the image again,
// even at the same segment, starts from a fresh driver, as with a freshly loaded image.
void PC98DRV_ProgramEnds(uint16_t psp) {
	if (hook.driver == nullptr || hook.segment == 0) return;
	const uint16_t block = (uint16_t)(hook.segment - 1);  // the image's memory control block
	if (real_readw(block, 1) == psp) ForgetDriver();
}

void PC98DRV_Init() {
	AddExitFunction(AddExitFunctionFuncPair(OnExit), true);
	AddVMEventFunction(VM_EVENT_DOS_INIT_KERNEL_READY, AddVMEventFunctionFuncPair(OnDosKernelReady));
	AddVMEventFunction(VM_EVENT_GUEST_OS_BOOT, AddVMEventFunctionFuncPair(OnGuestBoot));
	AddVMEventFunction(VM_EVENT_RESET, AddVMEventFunctionFuncPair(OnReset));
}
