// Calling an exported function of a library that the setup script names,
// such as a component's DllRegisterServer.
#pragma once
#include "engine/run_lists.h"

struct LibraryCall {
    const char* library;  // loaded by the path the entry gives
    const char* function;
    const char* argument1;  // empty: not passed
    const char* argument2;
    bool once;
};

// The four registration functions are called without arguments, with OLE
// initialised around them; any other function is called in the C calling
// convention with the texts the entry gives. Nothing is reported.
void call_library_function(const LibraryCall& call, const ListSlot& slot);
