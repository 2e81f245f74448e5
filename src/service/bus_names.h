#pragma once

// How the machine's policy service is reached on the system bus, written once for the service
// and the programs that ask it.
namespace tarn::bus {

inline constexpr char kService[] = "com.kestrow.Tarnview1";
inline constexpr char kPath[] = "/com/kestrow/Tarnview1";
inline constexpr char kInterface[] = "com.kestrow.Tarnview1";

// The caller may not do what it asked.
inline constexpr char kDenied[] = "com.kestrow.Tarnview1.Error.Denied";
// What was asked could not be done: the settings could not be read or written.
inline constexpr char kFailed[] = "com.kestrow.Tarnview1.Error.Failed";

}  // namespace tarn::bus
