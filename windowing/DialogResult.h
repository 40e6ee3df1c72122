#pragma once

#include <windows.h>

namespace windowing {

// What a dialog procedure returns for a message it handled with `result`: a few messages take
// the result as the return value itself; all others return TRUE and leave the result in
// DWLP_MSGRESULT for the dialog manager.
INT_PTR dialogProcResult(HWND dialog, UINT message, LRESULT result);

}  // namespace windowing
