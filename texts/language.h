// The language the program speaks: Japanese, as it always has, or English.
// Chosen once at start (ROKURO_LANG=en or --lang en); the figure files, the
// keys and the numbers are the same in both.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class Language { Japanese, English };
constexpr int kLanguageCount = 2;

Language currentLanguage();
void setLanguage(Language language);

// "ja" or "en" (also "ja_JP.UTF-8", "en-GB": the part before '_' or '-'),
// nullopt for anything else.
std::optional<Language> languageNamed(std::string_view name);
// "ja" or "en".
const char* languageCode(Language language);

// Takes the language from ROKURO_LANG and then from a "--lang X" (or
// "--lang=X") anywhere in argv, which is removed from it (argc shrinks). An
// unknown name is an error: its message, or "" when all went well.
std::string takeLanguageOptions(int& argc, char** argv);
