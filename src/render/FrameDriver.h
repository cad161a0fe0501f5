#pragma once
// What calls the frames of a window. On the desktop the program's own loop
// (FrameDriver.cpp), which sleeps between frames; in the browser the page's
// animation frames (FrameDriverWeb.cpp): the browser paces them and the
// program gives control back after each one.
#include <functional>

namespace render {

// Calls frame() until it returns false, then finish(), whose value it
// returns. In the browser it returns to nobody: the run goes on from the
// page's frames, and finish()'s value ends the program there. The functions
// are copied; nothing they use may live on the caller's stack (the browser
// build does not keep it).
int driveFrames(const std::function<bool()>& frame, const std::function<int()>& finish);

// True when the host paces the frames (a frame must not wait for its time).
bool framesPacedByHost();

}  // namespace render
