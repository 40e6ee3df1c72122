/*
 * Returns a new list on each call, widening the narrow names through toWide.
 */
#include "uninstaller/product/ProtocolHandlers.h"

#include "common/StringUtils.h"

std::vector<std::wstring> getProtocolHandlerNames() {
    return {toWide("brantember"), toWide("talvo"),      toWide("talvoapp"),
            toWide("talvoediscovery"), toWide("talvoteams"), L"BrantTalvoTeamsProtocol"};
}
