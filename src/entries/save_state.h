// Save states: everything the driver keeps outside guest memory, as a fixed-size record that an
// embedder stores beside its own save of the guest's RAM and hands back to continue exactly where
// it left off. Guest memory (planes, work buffer, scale table, the image) is not part of it.
//
// Layout, every number little-endian:
//   0   8  magic "PC98DRVS"
//   8   2  version (kStateVersion)
//   10  2  reserved, zero
//   12  4  length of the whole state (kDriverStateBytes)
//   16     the fields, in the order of save_state.cpp's VisitRecord
//   -4  4  CRC-32 of every byte before it
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "driver/driver.h"

namespace pc98drv::internal {

inline constexpr std::array<u8, 8> kStateMagic = {'P', 'C', '9', '8', 'D', 'R', 'V', 'S'};
inline constexpr u16 kStateVersion = 1;
inline constexpr std::size_t kStateHeaderBytes = 16;
inline constexpr std::size_t kStateFieldBytes = 539;  // checked against the fields in the .cpp
inline constexpr std::size_t kStateChecksumBytes = 4;
inline constexpr std::size_t kDriverStateBytes =
    kStateHeaderBytes + kStateFieldBytes + kStateChecksumBytes;

enum class StateError : u8 {
  None,
  TooShort,          // fewer bytes than the state's length
  NotAState,         // no state magic at the start
  OtherVersion,      // a state of a version this build does not read
  Corrupt,           // wrong length or checksum, or a field outside its range
  OtherLoadSegment,  // a state of a driver loaded at another code segment
};

// The size every state has; a buffer of this size always takes one.
std::size_t DriverStateSize();

// Writes a save state of the driver into `out`; returns the bytes written, 0 if `out` is too short.
std::size_t SaveDriverState(const Driver& driver, std::span<u8> out);

// Restores a save state all or nothing: on any error the driver is left as it was. Bytes past the
// state's length are ignored. The write mode's writer row is bound anew from the mode the state
// records.
StateError RestoreDriverState(Driver& driver, std::span<const u8> in);

// CRC-32 (the zip and PNG one) of `bytes`: a state's last four bytes hold it over all before them.
u32 StateChecksum(std::span<const u8> bytes);

// A short English text for each error, for messages.
std::string_view StateErrorText(StateError error);

}  // namespace pc98drv::internal
