// The demo product: a tiny Windows program that says it is installed.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    MessageBoxA(nullptr, "Carrowsetup Demo is installed and runs.", "Carrowsetup Demo", MB_OK | MB_ICONINFORMATION);
    return 0;
}
