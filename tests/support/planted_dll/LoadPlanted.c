/* Loads the DLL named on its command line by bare name, as a program loads a system DLL, so
 * that a DLL planted in its own folder is found there when native DLLs are preferred. The
 * planting test starts it to show that a load of a planted DLL reaches the plant log. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)show;
    return LoadLibraryW(commandLine) != NULL ? 0 : 1;
}
