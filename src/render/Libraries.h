#pragma once
// Libraries the program opens when it first needs them (the picture codecs,
// the sound mixer, the sound system's error handler). On the desktop they
// are shared libraries loaded at run time (Libraries.cpp); the browser build
// links them into the program and looks their functions up in a table of
// its own (LibrariesWeb.cpp), so the callers are the same on both.
namespace render {

// The library named file, or null (with the reason in SDL_GetError()).
void* openLibrary(const char* file);
// The function called name in lib, or null.
void* librarySymbol(void* lib, const char* name);
void closeLibrary(void* lib);

}  // namespace render
