#pragma once

// The program's texts in the user's UI language, looked up by key, with "{APP_NAME}" filled in.
// Used on the UI thread only; `initialize` runs once before the first window.

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class LocalizationEngine {
public:
    // The string table's JSON text; nothing when it cannot be read.
    using TableReader = std::function<std::optional<std::string>()>;
    using LanguageNameSource = std::function<std::string()>;

    // The program's one engine, created empty on first use.
    static LocalizationEngine& instance();

    // The table comes from the program's RT_HTML resource 103, the language from the user's
    // UI language. False when the table is missing or is not valid JSON.
    bool initialize();
    // The same steps with the table and the language name taken from the caller.
    bool initialize(const TableReader& readTable, const LanguageNameSource& userLanguageName);

    // The text for `key` (any letter case) with every "{APP_NAME}" replaced; empty when the
    // engine is not initialised or the key is unknown.
    std::wstring getString(const std::string& key) const;

    // Every text of the loaded language as the table holds it, "{APP_NAME}" not filled in.
    std::vector<std::wstring> getAllStrings() const;

    // The language name of the user's UI language, for example "French (Canadian)".
    std::string getUserLanguageName() const;
    // The language name for `languageId`, regional part included; "English" for a language
    // the language table does not know.
    static std::string languageNameForLangId(LANGID languageId);
    // The string-table languages tried for a language name, most specific first: the whole
    // name, the name cut at its first blank, then English.
    static std::vector<std::string> tableLanguagesFor(const std::string& languageName);

    // The string-table language whose texts the last successful `initialize` loaded, as the
    // table spells it; empty when the table held none of the languages tried.
    const std::string& getLoadedLanguageName() const;
    // True when the loaded language reads right to left (Arabic, Hebrew): the dialogs mirror.
    bool isRightToLeft() const;

    // String resource 108 of the program, "Talvo" when it is missing or empty.
    static std::wstring getAppName();

private:
    bool loadTable(const std::string& tableText, const LanguageNameSource& userLanguageName);

    std::map<std::wstring, std::wstring> translations;
    std::string loadedLanguageName;
    bool initialized = false;
    // Every text a dialog asks for would otherwise repeat the same line on each repaint.
    mutable bool missingTableReported = false;
};
