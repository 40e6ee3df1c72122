#include "localization/LocalizationEngine.h"

#include "common/StringUtils.h"
#include "localization/LanguageTable.h"
#include "localization/ResourceText.h"
#include "logging/Assertion.h"
#include "logging/Log.h"
#include "resources/ResourceIds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <optional>
#include <regex>

namespace {

const wchar_t* const defaultAppName = L"Talvo";

}  // namespace

LocalizationEngine& LocalizationEngine::instance() {
    static LocalizationEngine engine;
    return engine;
}

bool LocalizationEngine::initialize() {
    return initialize([] { return readResourceBytes(nullptr, IDR_LOCALIZATION_TABLE, RT_HTML); },
                      [this] { return getUserLanguageName(); });
}

bool LocalizationEngine::initialize(const TableReader& readTable, const LanguageNameSource& userLanguageName) {
    const std::optional<std::string> tableText = readTable();
    bool result = false;
    if (tableText && !tableText->empty()) {
        try {
            result = loadTable(*tableText, userLanguageName);
        } catch (const std::exception& e) {
            LOG_ERROR("Parsing localization json failed: " << e.what());
            result = false;
        }
    }
    if (!result) {
        loadedLanguageName.clear();
    }
    initialized = result;
    missingTableReported = false;
    return result;
}

bool LocalizationEngine::loadTable(const std::string& tableText, const LanguageNameSource& userLanguageName) {
    std::optional<std::vector<std::wstring>> candidates;
    const auto askCandidates = [&] {
        if (!candidates) {
            candidates.emplace();
            for (const std::string& name : tableLanguagesFor(userLanguageName())) {
                candidates->push_back(toWide(toLowerAscii(name)));
            }
        }
    };
    const auto isCandidate = [&](const std::wstring& language) {
        return std::find(candidates->begin(), candidates->end(), language) != candidates->end();
    };
    // Only English and the user's language are read. The other languages are still checked
    // by the parser but not kept, which halves the start-up cost.
    const auto keepLanguage = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (depth != 1 || event != nlohmann::json::parse_event_t::key) {
            return true;
        }
        askCandidates();
        return isCandidate(toWide(toLowerAscii(parsed.get<std::string>())));
    };
    const nlohmann::json root = nlohmann::json::parse(tableText, keepLanguage);
    if (!root.is_object()) {
        EMBER_REPORT_ASSERTION("false", "");
        return false;
    }
    askCandidates();
    const auto& languages = root.get_ref<const nlohmann::json::object_t&>();

    // The most specific language the table holds; English when it holds none of them.
    const std::wstring english = L"english";
    std::wstring userLanguage = english;
    std::string chosenName;
    for (const std::wstring& candidate : *candidates) {
        const auto found = std::find_if(languages.begin(), languages.end(), [&](const auto& language) {
            return toWide(toLowerAscii(language.first)) == candidate;
        });
        if (found != languages.end()) {
            userLanguage = candidate;
            chosenName = found->first;
            break;
        }
    }

    // Members come in ascending name order, so English is loaded before any language that
    // sorts after it and is then overridden by it; the visit ends at the user's language.
    for (const auto& [languageName, texts] : languages) {
        const std::wstring language = toWide(toLowerAscii(languageName));
        if (language == userLanguage || language == english) {
            // A language whose value is not an object fails the whole table, like a syntax error.
            for (const auto& [key, translation] : texts.get_ref<const nlohmann::json::object_t&>()) {
                if (!translation.is_string()) {
                    EMBER_REPORT_ASSERTION("translation.is_string()", "");
                    continue;
                }
                translations[toWide(toLowerAscii(key))] = toWide(translation.get<std::string>());
            }
        }
        if (language == userLanguage) {
            break;
        }
    }
    loadedLanguageName = chosenName;
    return true;
}

std::vector<std::wstring> LocalizationEngine::getAllStrings() const {
    std::vector<std::wstring> texts;
    texts.reserve(translations.size());
    for (const auto& [key, text] : translations) {
        texts.push_back(text);
    }
    return texts;
}

std::wstring LocalizationEngine::getString(const std::string& key) const {
    if (!initialized) {
        if (!missingTableReported) {
            missingTableReported = true;
            LOG_ERROR("Localization engine is not initialized, pls call initialize() first!");
        }
        return std::wstring();
    }
    const auto found = translations.find(toWide(toLowerAscii(key)));
    if (found == translations.end()) {
        LOG_ERROR("Translation key is not defined in json localization file, returning empty string!");
        return std::wstring();
    }
    static const std::wregex appNamePlaceholder(L"\\{APP_NAME\\}", std::regex_constants::ECMAScript);
    return std::regex_replace(found->second, appNamePlaceholder, getAppName());
}

std::string LocalizationEngine::getUserLanguageName() const {
    return languageNameForLangId(GetUserDefaultUILanguage());
}

std::string LocalizationEngine::languageNameForLangId(LANGID languageId) {
    const std::optional<std::string> name = findLanguageName(languageId);
    if (!name) {
        LOG_ERROR("Couldn't find given language in our id table, langid: " << languageId
                                                                           << " ; Defaulting to English");
        return "English";
    }
    return *name;
}

std::vector<std::string> LocalizationEngine::tableLanguagesFor(const std::string& languageName) {
    std::vector<std::string> languages{languageName};
    const std::string baseLanguage = languageName.substr(0, languageName.find(' '));
    if (baseLanguage != languageName) {
        languages.push_back(baseLanguage);
    }
    if (toLowerAscii(languages.back()) != "english") {
        languages.push_back("English");
    }
    return languages;
}

const std::string& LocalizationEngine::getLoadedLanguageName() const {
    return loadedLanguageName;
}

bool LocalizationEngine::isRightToLeft() const {
    const std::string language = toLowerAscii(loadedLanguageName);
    return language == "arabic" || language == "hebrew";
}

std::wstring LocalizationEngine::getAppName() {
    static const std::wstring appName = [] {
        std::wstring name = readResourceString(GetModuleHandleW(nullptr), IDS_APP_NAME);
        return name.empty() ? std::wstring(defaultAppName) : name;
    }();
    return appName;
}
