#pragma once
// The program: parses the command line, registers the scenes, runs the frame
// loop (in a window, or headless with a fixed step) and shuts down.
// Exit status: 0 after a normal run or --help, 2 for a bad command line or an
// unknown scene, 1 when the window or the screenshot fails.
#include <string>
#include <vector>

namespace app {

int runApp(int argc, char** argv);
int runApp(const std::vector<std::string>& args);  // args without the program name

}  // namespace app
