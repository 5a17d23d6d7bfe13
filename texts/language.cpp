/*
 * Holds the one language choice of the process and fills it at start. takeLanguageOptions passes
 * each name it finds through languageNamed and stores the result with setLanguage, the environment
 * first and the command line after it, so the last valid --lang wins. Later calls of
 * currentLanguage read whatever was stored last; until something is stored, that is Japanese.
 */
#include "texts/language.h"

#include <cstdlib>
#include <cstring>

namespace {

Language current = Language::Japanese;

}  // namespace

Language currentLanguage() { return current; }
void setLanguage(Language language) { current = language; }

std::optional<Language> languageNamed(std::string_view name) {
    // Without a separator find_first_of gives npos and substr keeps the whole name. "en-GB" is cut
    // to "en" and "ja_JP.UTF-8" to "ja". The comparison is case-sensitive, so "EN" gives nullopt,
    // as does an empty name.
    name = name.substr(0, name.find_first_of("_-.@"));
    if (name == "ja") return Language::Japanese;
    if (name == "en") return Language::English;
    return std::nullopt;
}

const char* languageCode(Language language) { return language == Language::English ? "en" : "ja"; }

std::string takeLanguageOptions(int& argc, char** argv) {
    // An empty variable counts as an unset one and leaves the language as it was; an unknown name
    // in it ends the call before argv is looked at.
    if (const char* env = std::getenv("ROKURO_LANG"); env != nullptr && *env != '\0') {
        const std::optional<Language> chosen = languageNamed(env);
        if (!chosen) return std::string("ROKURO_LANG: unknown language \"") + env + "\" (ja or en)";
        setLanguage(*chosen);
    }
    // The next free place in argv. It starts behind the program name and never runs ahead of i, so
    // the arguments that stay can be moved down in place without overwriting one not yet read.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--lang") == 0) {
            if (i + 1 >= argc) return "--lang needs a language (ja or en)";
            // Stepping i here consumes the value too, so it is not kept as an argument. With "prog
            // --lang en a.txt" the loop goes on at a.txt, which moves to argv[1], and argc becomes
            // 2.
            value = argv[++i];
        } else if (std::strncmp(argv[i], "--lang=", 7) == 0) {
            // 7 is the length of "--lang=". With nothing behind it the name is empty, which
            // languageNamed refuses.
            value = argv[i] + 7;
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        const std::optional<Language> chosen = languageNamed(value);
        // An error returns before argc is stored, though arguments may already have moved and an
        // earlier valid option may already be set. A caller should report the message rather than
        // go on to parse argv.
        if (!chosen) return std::string("--lang: unknown language \"") + value + "\" (ja or en)";
        setLanguage(*chosen);
    }
    argc = kept;
    // Keeps the convention that argv[argc] is a null pointer after the list has shrunk.
    argv[argc] = nullptr;
    return "";
}
