/* The control case: a program that loads a library by its bare name, as the
 * setup program must not. Proves that the planted library would be found. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    (void)instance; (void)previous; (void)show;
    return LoadLibraryA(command_line) ? 0 : 1;
}
