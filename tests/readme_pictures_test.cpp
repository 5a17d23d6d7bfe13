// The README shows the program: every picture it names is in the
// repository, made by tools/pictures.sh (which tools/test.sh runs after its
// builds, so that they stay true).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Gives an empty string when README.md cannot be opened, so a missing README shows up as a failure
// for each required screen.
std::string readme() {
    std::ifstream in(std::string(ROKURO_SOURCE_DIR) + "/README.md");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

TEST(ReadmePictures, EveryPictureShownIsThereAndTheScriptMakesThem) {
    const std::string text = readme();
    std::set<std::string> shown;
    // Group 1 is the bare name, so docs/pictures/slices.png gives "slices"; only lower-case
    // letters and hyphens match.
    static const std::regex picture(R"(docs/pictures/([a-z-]+)\.png)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), picture); it != std::sregex_iterator(); ++it)
        shown.insert((*it)[1]);
    // These six are required by name, since the loop over shown would pass with nothing checked if
    // the README named no pictures.
    for (const char* screen : {"drawing", "shaded", "measure", "slices", "cutaway", "phone"})
        EXPECT_TRUE(shown.count(screen)) << "README.md shows no docs/pictures/" << screen << ".png";

    const std::string script = std::string(ROKURO_SOURCE_DIR) + "/tools/pictures.sh";
    std::ifstream maker(script);
    std::stringstream made;
    made << maker.rdbuf();
    struct stat st {};
    // Fatal, because the mode bits tested next mean something only after stat succeeds.
    ASSERT_EQ(stat(script.c_str(), &st), 0) << script;
    EXPECT_TRUE(st.st_mode & S_IXUSR) << script << " is not executable";
    for (const std::string& name : shown) {
        const std::string path = std::string(ROKURO_SOURCE_DIR) + "/docs/pictures/" + name + ".png";
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path << " is missing: run tools/pictures.sh";
        // A text search, the script is not run: "drawing" is sought as "shot drawing", but "phone"
        // and "shaded" as "phone.png" and "shaded.png".
        EXPECT_NE(made.str().find(name == "phone" || name == "shaded" ? name + ".png" : "shot " + name),
                  std::string::npos)
            << "tools/pictures.sh does not make " << name << ".png";
    }
}
