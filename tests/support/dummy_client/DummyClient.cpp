// Stands in for a running client process in tests and in the demonstration: it shows no
// window and waits until it is terminated.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    Sleep(INFINITE);
    return 0;
}
