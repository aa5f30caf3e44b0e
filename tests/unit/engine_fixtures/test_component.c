/* A component library for the registration tests. It keeps what it was
 * called with, for the test that holds it loaded to read back. */
#include <windows.h>
#include <objbase.h>

#define TEXT_SIZE 64

struct ComponentRecord {
    int register_calls;
    int ole_was_initialised; /* at the last DllRegisterServer call */
    int text_calls;
    char first[TEXT_SIZE];
    char second[TEXT_SIZE];
};

static struct ComponentRecord record;

__declspec(dllexport) struct ComponentRecord* component_record(void) { return &record; }

/* OLE initialised on the thread answers a further initialise with S_FALSE. */
__declspec(dllexport) HRESULT __stdcall DllRegisterServer(void) {
    HRESULT result = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    ++record.register_calls;
    record.ole_was_initialised = result == S_FALSE;
    if (SUCCEEDED(result)) CoUninitialize();
    return S_OK;
}

__declspec(dllexport) void take_texts(const char* first, const char* second) {
    ++record.text_calls;
    lstrcpynA(record.first, first ? first : "", TEXT_SIZE);
    lstrcpynA(record.second, second ? second : "", TEXT_SIZE);
}
