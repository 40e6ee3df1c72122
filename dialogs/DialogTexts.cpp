#include "dialogs/DialogTexts.h"

#include "localization/LocalizationEngine.h"

std::wstring localText(const char* key) { return LocalizationEngine::instance().getString(key); }

std::wstring percentText(int percent) { return std::to_wstring(percent) + L"%"; }
