/* The library that sibling_component imports from its own folder. */
#include <windows.h>

__declspec(dllexport) const char* sibling_greeting(void) { return "sibling loaded"; }
