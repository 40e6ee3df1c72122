#pragma once

#include "uninstaller/profiles/UserProfile.h"

// Moves the running program's file out of its folder, removes the emptied folder (and the
// emptied product folder of the caller's own profile above it), and leaves a hidden command
// processor to delete the moved file after the program has ended. False, after a Warn line,
// when the own folder stays.
bool removeOwnFolder(const profiles::UserProfile& caller);
