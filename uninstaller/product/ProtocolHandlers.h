#pragma once

#include <string>
#include <vector>

// The URL protocols and classes that the client registers under SOFTWARE\Classes.
std::vector<std::wstring> getProtocolHandlerNames();
