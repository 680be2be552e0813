// The driver under a real x86 processor: Unicorn in 16-bit real mode over the machine's own
// 1 MiB array and the driver's video windows, wherever they lie. A guest program runs
// until its end; the image's entry trap, int 21h, int 18h and port output are caught and handed to
// the native driver and the machine models.
//
//   emulated_cpu.cpp   the engine, its memory mapping, the hooks and the run loop
//   cpu_call_path.cpp  the CallPath whose calls are 8086 guest code (cpu_call_path.h)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "driver/image_head.h"
#include "entries/dispatch.h"
#include "executable/loader.h"
#include "result/result.h"

struct uc_struct;

namespace pc98drv::internal {

// Where a guest runs and what bounds it. The run ends when the `hlt` at `end` has executed.
struct GuestRun {
  FarPtr start;       // first instruction
  FarPtr end;         // the caller's hlt sentinel
  u16 ss = 0;         // the caller's stack segment
  u16 stackTop = 0;   // SP at the start; no entry may read its arguments above it
  u32 codeBegin = 0;  // linear range of the caller's code: entries return only into it
  u32 codeEnd = 0;
  Registers regs;  // initial AX..DI, DS, ES, BP, FLAGS; CS:IP and SS:SP come from above
};

// Counts for tests and benchmarks: traps since the CPU was made, blocks of the last run.
struct GuestStats {
  u32 traps = 0;                            // entry traps dispatched, InitDriver included
  std::array<u32, kEntryCount> calls = {};  // traps dispatched per entry
  u32 blocks = 0;                           // translated blocks executed in the last run
};

class EmulatedCpu {
 public:
  // Translated blocks one run may execute before it counts as runaway. A call through an entry
  // is about five; the guest programs of the tests stay far below.
  static constexpr u32 kDefaultBlockLimit = 4'000'000;

  // A real-mode image's calls run the driver's own code, far more blocks than a trap.
  static constexpr u32 kRealModeBlockLimit = 400'000'000;

  // Maps `driver`'s machine memory and installs the hooks. The image is the one loaded at
  // `driver.codeSegment`: the trap image, or with `head` of a real-mode image, that image,
  // whose code runs here and whose DOS, display BIOS, port and interrupt-flag requests the
  // machine model answers.
  static Result<std::unique_ptr<EmulatedCpu>> Create(Driver& driver);
  static Result<std::unique_ptr<EmulatedCpu>> Create(Driver& driver, const ImageHead& head);

  // The processor whose FLAGS the guest's pushf sees in bits 12-15: a 386 or later as the
  // emulator is, or an 8086 (all set) or a 286 in real mode (all clear), so that code testing
  // for a 386 can be run as on the older processors.
  enum class FlagsModel : u8 { I386, I8086, I286 };
  Result<Ok> setFlagsModel(FlagsModel model);
  ~EmulatedCpu();
  EmulatedCpu(const EmulatedCpu&) = delete;
  EmulatedCpu& operator=(const EmulatedCpu&) = delete;

  // Runs guest code from `run.start` to the hlt at `run.end`. On success returns the registers
  // there (IP past the hlt); otherwise an error naming CS:IP where the guest went wrong.
  Result<Registers> run(const GuestRun& run);

  void setBlockLimit(u32 blocks) { blockLimit_ = blocks; }
  // Told of every entry trap the guest reaches (a CallRecorder); null for none.
  void setCallObserver(CallObserver* observer) { observer_ = observer; }
  CallObserver* callObserver() const { return observer_; }
  const GuestStats& stats() const { return stats_; }
  // After native code changed guest code bytes (an image loaded again): drop translations.
  void flushCode();

 private:
  explicit EmulatedCpu(Driver& driver) : driver_(driver), mapped_(driver.video) {}
  bool mapMemory();
  bool remapMemory();

  // Hooks; `self` is the EmulatedCpu.
  static void OnInterrupt(uc_struct* uc, u32 vector, void* self);
  static void OnBlock(uc_struct* uc, std::uint64_t address, u32 size, void* self);
  static void OnOut(uc_struct* uc, u32 port, int size, u32 value, void* self);
  static void OnInterruptFlag(uc_struct* uc, std::uint64_t address, u32 size, void* self);
  static void OnPushFlags(uc_struct* uc, std::uint64_t address, u32 size, void* self);

  void interrupt(u32 vector);
  void block(u32 linear);
  void entryTrap();
  void dosCall();
  void biosCall();
  void fail(std::string why);
  u16 reg(int id) const;
  void setReg(int id, u16 value);
  std::string here() const;  // CS:IP now

  Driver& driver_;
  VideoMemory mapped_;  // the video windows the CPU's memory map holds
  uc_struct* uc_ = nullptr;
  u32 imageBegin_ = 0;  // linear range of the loaded image (code and data)
  u32 imageEnd_ = 0;
  bool realMode_ = false;  // the image is real code: it runs anywhere inside, traps nowhere
  FlagsModel flagsModel_ = FlagsModel::I386;
  bool flagsHooked_ = false;
  u32 blockLimit_ = kDefaultBlockLimit;
  GuestStats stats_;
  const GuestRun* run_ = nullptr;  // the run in progress
  CallObserver* observer_ = nullptr;
  std::optional<std::string> error_;
  // Inside the image only these block starts are legal: an entry, the jump that follows the
  // trap that just ran, and the return stub that jump leads to.
  u32 resumeAt_ = 0;       // linear address the last trap resumes at; 0 when none is pending
  bool stubNext_ = false;  // the resume block ran: a return stub may follow
};

}  // namespace pc98drv::internal
