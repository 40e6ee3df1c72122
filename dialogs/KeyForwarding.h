#pragma once

#include <windows.h>

// Makes a control that takes no keys of its own behave like the program's buttons inside a
// dialog: it asks for every key, so the dialog manager turns none into a command, and it posts
// the release of Tab, Escape and Space to its parent, which decides what they mean. Only a
// release whose press the control received too is posted.
// False when the control could not be changed.
bool forwardKeysToParent(HWND control);
