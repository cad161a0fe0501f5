/*
 * Passes the command line to app::runApp and returns its result as the exit code.
 */
#include "render/App.h"

int main(int argc, char** argv) { return app::runApp(argc, argv); }
