/*
 * Translates a Windows language id into the language name listed for it. The entries are a
 * constant array, copied into a map on the first lookup and searched there from then on. A lookup
 * matches the whole id and does not fall back to the primary language, so a variant without its
 * own entry yields no name.
 */
#include "localization/LanguageTable.h"

#include <map>

namespace {

// A LANGID holds the primary language in its low 10 bits and the sub-language in the 6 above.
// 0x040C and 0x0C0C share primary 0x0C and differ in sub-language, 1 against 3, which is what
// separates "French" from "French (Canadian)". The primary part alone would not do: Croatian and
// Serbian entries both have 0x1A.
struct LanguageEntry {
    LANGID languageId;
    const char* name;
};

// Primary and sub-language are compared together, so each country variant is listed. Regional
// names ("Portuguese (Portugal)") fall back to their base language when the table lacks them.
constexpr LanguageEntry languageEntries[] = {
    {0x2C01, "Arabic"}, {0x3401, "Arabic"}, {0x3001, "Arabic"}, {0x1001, "Arabic"},
    {0x1801, "Arabic"}, {0x2001, "Arabic"}, {0x4001, "Arabic"}, {0x0401, "Arabic"},
    {0x2801, "Arabic"}, {0x1C01, "Arabic"}, {0x3801, "Arabic"}, {0x2401, "Arabic"},
    {0x0402, "Bulgarian"},
    {0x1000, "Catalan"}, {0x0403, "Catalan"},
    {0x7804, "Chinese"}, {0x0804, "Chinese"}, {0x1004, "Chinese"},
    // Hong Kong and Macao write Traditional Chinese, as does the neutral Traditional id.
    {0x0404, "Chinese (Taiwan)"}, {0x0C04, "Chinese (Taiwan)"}, {0x1404, "Chinese (Taiwan)"},
    {0x7C04, "Chinese (Taiwan)"},
    {0x041A, "Croatian"}, {0x101A, "Croatian"},
    {0x0405, "Czech"},
    {0x0406, "Danish"},
    {0x0413, "Dutch"}, {0x0813, "Dutch"},
    {0x0409, "English"},
    // The Commonwealth spells the British way.
    {0x0809, "English (United Kingdom)"}, {0x0C09, "English (United Kingdom)"}, {0x1009, "English (United Kingdom)"},
    {0x1409, "English (United Kingdom)"}, {0x1809, "English (United Kingdom)"}, {0x1C09, "English (United Kingdom)"},
    {0x2009, "English (United Kingdom)"}, {0x2409, "English (United Kingdom)"}, {0x2809, "English (United Kingdom)"},
    {0x2C09, "English (United Kingdom)"}, {0x3009, "English (United Kingdom)"}, {0x4009, "English (United Kingdom)"},
    {0x4409, "English (United Kingdom)"}, {0x4809, "English (United Kingdom)"},
    {0x040C, "French"}, {0x080C, "French"}, {0x100C, "French"}, {0x140C, "French"},
    {0x0C0C, "French (Canadian)"},
    {0x0407, "German"}, {0x0C07, "German"}, {0x1407, "German"}, {0x1007, "German"}, {0x0807, "German"},
    {0x040D, "Hebrew"},
    {0x040E, "Hungarian"},
    {0x0421, "Indonesian"},
    {0x0410, "Italian"}, {0x0810, "Italian"},
    {0x0411, "Japanese"},
    {0x0412, "Korean"},
    {0x0414, "Norwegian"}, {0x0814, "Norwegian"},
    {0x0415, "Polish"},
    {0x0416, "Portuguese"}, {0x0816, "Portuguese (Portugal)"},
    {0x0418, "Romanian"}, {0x0818, "Romanian"}, {0x0417, "Romanian"},
    {0x0419, "Russian"}, {0x0819, "Russian"},
    {0x6C1A, "Serbian"}, {0x1C1A, "Serbian"}, {0x301A, "Serbian"}, {0x281A, "Serbian"},
    {0x0C1A, "Serbian"}, {0x701A, "Serbian"}, {0x7C1A, "Serbian"}, {0x181A, "Serbian"},
    {0x2C1A, "Serbian"}, {0x241A, "Serbian"}, {0x081A, "Serbian"},
    // Spain (traditional and modern sort) against the Americas, the United States included.
    {0x040A, "Spanish"}, {0x0C0A, "Spanish"},
    {0x080A, "Spanish Latin America"}, {0x100A, "Spanish Latin America"}, {0x140A, "Spanish Latin America"},
    {0x180A, "Spanish Latin America"}, {0x1C0A, "Spanish Latin America"}, {0x200A, "Spanish Latin America"},
    {0x240A, "Spanish Latin America"}, {0x280A, "Spanish Latin America"}, {0x2C0A, "Spanish Latin America"},
    {0x300A, "Spanish Latin America"}, {0x340A, "Spanish Latin America"}, {0x380A, "Spanish Latin America"},
    {0x3C0A, "Spanish Latin America"}, {0x400A, "Spanish Latin America"}, {0x440A, "Spanish Latin America"},
    {0x480A, "Spanish Latin America"}, {0x4C0A, "Spanish Latin America"}, {0x500A, "Spanish Latin America"},
    {0x540A, "Spanish Latin America"}, {0x580A, "Spanish Latin America"},
    {0x041D, "Swedish"}, {0x081D, "Swedish"},
    {0x041F, "Turkish"},
    {0x0422, "Ukrainian"},
    {0x0024, "Slovenian"}, {0x0424, "Slovenian"},
    {0x0452, "Welsh"}, {0x0052, "Welsh"},
};

// The map is a local static, so it is built once, on first use, even when several threads arrive
// together, and does not depend on the initialization order of other globals. It is never changed
// afterwards, so lookups need no lock.
const std::map<LANGID, std::string>& languageTable() {
    static const std::map<LANGID, std::string> table = [] {
        std::map<LANGID, std::string> built;
        for (const LanguageEntry& entry : languageEntries) {
            // emplace leaves an existing key alone: if an id were listed twice, the earlier entry
            // would win without any error. Check for the id before adding a line.
            built.emplace(entry.languageId, entry.name);
        }
        return built;
    }();
    return table;
}

}  // namespace

// 0x0416 gives "Portuguese" and 0x0816 gives "Portuguese (Portugal)", exactly as listed. The
// neutral English id 0x0009 has no entry and gives an empty optional, so callers must handle that
// case.
std::optional<std::string> findLanguageName(LANGID languageId) {
    const auto& table = languageTable();
    // find is used because the map is const and an unknown id must not add an entry.
    const auto found = table.find(languageId);
    if (found == table.end()) {
        return std::nullopt;
    }
    // The name is copied into the result, so the caller may change or keep it without touching the
    // table.
    return found->second;
}
