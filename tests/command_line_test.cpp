// The command lines of rokuro and rokuro-headless: what they take, what they
// refuse and how they say it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/cli.h"
#include "tests/harness.h"
#include "tests/scratch.h"

TEST(CommandLine, UnknownCommandsAndOptionsNeverOpenTheWindow) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;  // on stderr, or on stdout for status 0
    } cases[] = {
        {{"mesure", "fig.qzt"}, 2, "unknown command mesure"},
        {{"--lst"}, 2, "unknown option --lst"},
        {{"--last", "fig.qzt"}, 2, "--last takes nothing after it"},
        {{"-x"}, 2, "unknown option -x"},
        {{"--help"}, 0, "usage: rokuro [--last]"},
        {{"-h"}, 0, "rokuro export FIG.qzt OUT.stl|OUT.obj"},
        {{"--version"}, 0, "rokuro 1."},
    };
    for (const auto& c : cases) {
        const CommandOutcome o = runCommand(c.args);
        EXPECT_EQ(o.status, c.status) << c.args[0];
        const std::string& where = c.status == 0 ? o.out : o.err;
        EXPECT_NE(where.find(c.says), std::string::npos) << c.args[0] << ": " << where;
        // The usage goes with every refusal, on stderr; nothing on stdout.
        if (c.status != 0) {
            EXPECT_NE(o.err.find("usage: rokuro"), std::string::npos) << o.err;
            EXPECT_EQ(o.out, "");
        } else {
            EXPECT_EQ(o.err, "");
        }
    }
    EXPECT_EQ(runCommand({}).status, kNoSubcommand);
    EXPECT_EQ(runCommand({"--last"}).status, kNoSubcommand);
}

TEST(CommandLine, ATraceThatCannotBeWrittenWhollyIsStatusTwo) {
    // /dev/full takes the open and fails every write with ENOSPC.
    harness::RunOptions options;
    options.extraArgs = {"--trace", "/dev/full"};
    const harness::RunResult r = harness::runHeadless("key Enter\nkey 6\nkey Enter\nkey t\nidle 1\nkey b\n", options);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.stderrText.find("cannot write trace /dev/full completely"), std::string::npos) << r.stderrText;
}
