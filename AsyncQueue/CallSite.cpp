#include "AsyncQueue/CallSite.h"

namespace ember {

CallSite makeCallSite(const char* file, int line, const char* function) {
    return CallSite{file, function, copyCurrentExternalInputHint(), line};
}

}  // namespace ember
