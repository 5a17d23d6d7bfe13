// The text tables: every id in every language, every text within its
// columns, the slots, the language options, and the drawing screen in
// English.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/program.h"
#include "platform/text/cp932.h"
#include "screen/main_layout.h"
#include "screen/page.h"
#include "tests/harness.h"
#include "texts/texts.h"

namespace {

constexpr Language kLanguages[] = {Language::Japanese, Language::English};

// The slots of a UTF-8 text, "{N:W}": number -> width.
std::map<int, int> slotsOf(const std::string& utf8) {
    std::map<int, int> slots;
    static const std::regex slot(R"(\{([1-9]):([0-9]+)\})");
    for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), slot); it != std::sregex_iterator(); ++it)
        slots[std::stoi((*it)[1])] = std::stoi((*it)[2]);
    return slots;
}

// The columns a text takes with every slot at its widest.
int widestColumns(Language language, TextId id) {
    std::string utf8;
    for (const TextRow& row : textRows(language))
        if (row.id == id) utf8 = row.utf8;
    const std::map<int, int> slots = slotsOf(utf8);
    std::vector<std::string> values(9);
    for (const auto& [n, width] : slots) values[static_cast<std::size_t>(n - 1)] = std::string(width, '9');
    return textColumns(fillTextIn(
        language, id,
        {values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8]}));
}

}  // namespace

TEST(Texts, EveryIdHasOneTextInEveryLanguageThatFitsItsColumns) {
    for (Language language : kLanguages) {
        std::vector<int> rows(kTextIdCount);
        for (const TextRow& row : textRows(language)) {
            ++rows[static_cast<std::size_t>(row.id)];
            // Nothing CP932 lacks: it would show as "?".
            EXPECT_TRUE(exactCp932(row.utf8).has_value()) << languageCode(language) << ": " << row.utf8;
        }
        for (int id = 0; id < kTextIdCount; ++id) {
            EXPECT_EQ(rows[static_cast<std::size_t>(id)], 1) << languageCode(language) << ": text id " << id;
            const TextId textId = static_cast<TextId>(id);
            EXPECT_LE(widestColumns(language, textId), textWidth(textId))
                << languageCode(language) << ": " << utf8(textIn(language, textId));
        }
    }
}

TEST(Texts, LanguagesShareEachTextsSlots) {
    for (int id = 0; id < kTextIdCount; ++id) {
        const TextId textId = static_cast<TextId>(id);
        EXPECT_EQ(slotsOf(utf8(textIn(Language::Japanese, textId))), slotsOf(utf8(textIn(Language::English, textId))))
            << utf8(textIn(Language::Japanese, textId));
    }
}

TEST(Texts, SlotsTakeTheirValuesByNumber) {
    EXPECT_EQ(fillTextIn(Language::Japanese, TextId::PointCount, {"  7", "500"}), "  7 points  (max 500)");
    EXPECT_EQ(utf8(fillTextIn(Language::Japanese, TextId::MessageUndone, {"12"})), "元に戻しました（あと 12 回）");
    EXPECT_EQ(fillTextIn(Language::English, TextId::MessageUndone, {"12"}), "Undone (12 more steps back)");
    // A missing value leaves its slot empty.
    EXPECT_EQ(fillTextIn(Language::English, TextId::ErrorOther, {}), "An error occurred (ERR=)");
}

TEST(Texts, ScreenTextsStayOnTheirRows) {
    std::vector<TextItem> items(std::begin(kHintTexts), std::end(kHintTexts));
    items.insert(items.end(),
                 {kSheetLabelText, kAxisLabelText, kDataNameText, kPointCountText, kPanelTitleText, kToolboxTitleText,
                  kStatusShadingText, kStatusRotationText, kStatusGridText, kStatusBindingText, kTitleText});
    for (const TextItem& item : items) {
        EXPECT_GE(item.column, 1);
        EXPECT_LE(item.column + item.width() - 1, 80) << utf8(text(item.id));
    }
    // The hint page's texts stay inside its box (columns 42-79).
    for (const TextItem& item : kHintTexts) EXPECT_LE(item.column + item.width() - 1, 79) << utf8(text(item.id));
    // A button's label and hint fit its cell.
    for (auto buttons : {panelButtons(), toolboxButtons()})
        for (const Button& b : buttons)
            EXPECT_LE((b.column - 1 + textWidth(b.label) + textColumns(b.hint)) * 8 - 1, b.rect.right + 8)
                << utf8(text(b.label));
}

TEST(Texts, LanguageNames) {
    struct Case {
        const char* name;
        std::optional<Language> language;
    } cases[] = {
        {"ja", Language::Japanese},   {"en", Language::English},     {"en_GB.UTF-8", Language::English},
        {"en-US", Language::English}, {"ja_JP", Language::Japanese}, {"fr", std::nullopt},
        {"", std::nullopt},           {"EN", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(languageNamed(c.name), c.language) << c.name;
}

TEST(Texts, LanguageOptionsAreTakenOutOfTheCommandLine) {
    unsetenv("ROKURO_LANG");
    std::string a0 = "rokuro", a1 = "measure", a2 = "--lang", a3 = "en", a4 = "F.qzt";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    int argc = 5;
    EXPECT_EQ(takeLanguageOptions(argc, argv), "");
    EXPECT_EQ(currentLanguage(), Language::English);
    ASSERT_EQ(argc, 3);
    EXPECT_STREQ(argv[1], "measure");
    EXPECT_STREQ(argv[2], "F.qzt");
    EXPECT_EQ(argv[3], nullptr);

    std::string b1 = "--lang=xx";
    char* bad[] = {a0.data(), b1.data(), nullptr};
    int badCount = 2;
    EXPECT_NE(takeLanguageOptions(badCount, bad), "");
    std::string c1 = "--lang";
    char* missing[] = {a0.data(), c1.data(), nullptr};
    int missingCount = 2;
    EXPECT_NE(takeLanguageOptions(missingCount, missing), "");

    setenv("ROKURO_LANG", "ja", 1);
    char* none[] = {a0.data(), nullptr};
    int noneCount = 1;
    EXPECT_EQ(takeLanguageOptions(noneCount, none), "");
    EXPECT_EQ(currentLanguage(), Language::Japanese);
    setenv("ROKURO_LANG", "klingon", 1);
    EXPECT_NE(takeLanguageOptions(noneCount, none), "");
    unsetenv("ROKURO_LANG");
    setLanguage(Language::Japanese);
}

TEST(Texts, DrawingScreenInEnglish) {
    harness::RunOptions options;
    options.extraArgs = {"--lang", "en"};
    const harness::RunResult run = harness::runHeadless("key Enter\nkey Left\nkey Enter\n", options);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(run.row(1).rfind(" Mirafortenbergs", 0), 0u);
    EXPECT_EQ(run.row(3).rfind(" Data name:(no name yet)", 0), 0u);
    EXPECT_NE(run.row(5).find("  2 points  (max 500)"), std::string::npos);
    EXPECT_EQ(run.row(23).substr(0, 60), "  Control panel      Hints ON/OFF [HELP] Save            [W]");
    EXPECT_NE(run.row(22).find("Shade bold    2°"), std::string::npos);
    // The same drawing as in Japanese.
    const harness::RunResult japanese = harness::runHeadless("key Enter\nkey Left\nkey Enter\n");
    EXPECT_EQ(run.state.array("vertexX"), japanese.state.array("vertexX"));
}

// A page drawn from its table: the title in its bar, the texts where the
// table puts them, the buttons with their labels padded to their columns.
TEST(Texts, PageDrawnFromItsTable) {
    static const TextItem texts[] = {{3, 1, 7, TextId::MeasureScale}, {4, 5, 6, TextId::MeasureNote1}};
    static const Button buttons[] = {returnButton()};
    harness::InProcess session;
    session.run([] {
        startUp();
        drawPage({TextId::MeasureTitle, texts, buttons, kPageStyle});
    });
    EXPECT_EQ(session.row(1), " 立体の大きさ");
    EXPECT_EQ(session.row(3), " 1ドット＝1mm（方眼 10ドット＝1cm）");
    EXPECT_EQ(session.row(4).substr(0, 4), "    ");
    EXPECT_EQ(session.row(25), "描画画面に戻る[B]");
    EXPECT_EQ(session.dot(0, 0), 3);     // the title bar
    EXPECT_EQ(session.dot(0, 390), 6);   // the button's frame
    EXPECT_EQ(session.dot(10, 390), 5);  // and its fill
}

// No Japanese text in a string literal of the program outside the text
// tables: a new text goes into texts/ (one row per language). Kana keys
// and the DOS DIR command's listing are no display texts.
TEST(Texts, NoJapaneseLiteralOutsideTheTables) {
    namespace fs = std::filesystem;
    const std::set<std::string> allowed = {
        "screen/keys.cpp",             // the kana on each letter key
        "screen/command_input.cpp",    // the kana key right of P
        "backends/window/keymap.cpp",  // the kana of the keyboard
        "platform/dos/dir_listing.cpp",
        "platform/dos/dir_listing.h",  // the DIR listing's format
        "formula/figure.cpp",
        "screen/axis_text.cpp",  // the word an axis may be typed with
    };
    // Hiragana, katakana, kanji and half-width katakana, as UTF-8.
    static const std::regex japanese(
        "\xE3[\x81-\x83][\x80-\xBF]|[\xE4-\xE9][\x80-\xBF][\x80-\xBF]|"
        "\xEF\xBD[\xA1-\xBF]|\xEF\xBE[\x80-\x9F]");
    const fs::path root = ROKURO_SOURCE_DIR;
    std::vector<std::string> found;
    for (const char* folder : {"animation", "backends", "commands", "core", "dialogs", "files", "formula", "measure",
                               "platform", "screen", "shading", "solid", "state", "view"}) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string name = fs::relative(entry.path(), root).string();
            if (allowed.count(name)) continue;
            std::ifstream in(entry.path());
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                // The code before a line comment; only what is between quotes.
                std::string quoted;
                bool inString = false;
                for (std::size_t i = 0; i < line.size(); ++i) {
                    if (!inString && line.compare(i, 2, "//") == 0) break;
                    if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
                        inString = !inString;
                    else if (inString)
                        quoted += line[i];
                }
                if (std::regex_search(quoted, japanese)) found.push_back(name + ":" + std::to_string(number));
            }
        }
    }
    EXPECT_TRUE(found.empty()) << "Japanese literals outside texts/ (put them into the text tables): "
                               << testing::PrintToString(found);
}
