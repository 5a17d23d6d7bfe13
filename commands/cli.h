// rokuro's subcommands, run without a window:
//   rokuro measure FIG.qzt [--json]
//   rokuro export FIG.qzt OUT.stl|OUT.obj [--steps N] [--scale MM_PER_DOT] [--half]
//   rokuro export FIG.qzt OUT.stl --slices N [--method M] [--sample S] [--scale MM_PER_DOT|fit] [--bed WxD]
//                 [--clearance MM] [--rod MM]
//   rokuro sheet FIG.qzt OUT.pdf [--answers] [--slices N] [--method discs|shells]
//   rokuro render FIG.qzt OUT.png [--shaded|--mesh|--cutaway|--slices N [--method M] [--sample S]] [--step DEG]
//                 [--contrast weak|strong]
//   rokuro slices FIG.qzt [--method discs|shells] [--sample lower|mid|upper|inner|outer] [--n N] [--json]
//   rokuro formula F --from A --to B [--lower G] [--of-y] [--axis x|y|y=K|x=H] [--scale N] OUT.qzt
#pragma once

// Exit status when the command line asks for the window (nothing, or --last
// alone): the caller starts the program as usual.
constexpr int kNoSubcommand = -1;

// Runs the subcommand named by argv[1]: 0 on success, 1 for bad input (a
// missing or refused figure, a figure without a solid, an unwritable output),
// 2 for a bad command line; each failure is one line on stderr and leaves no
// output file behind. --help and --version print to stdout (status 0); an
// unknown command or option is status 2 with the usage on stderr.
int runSolidCommand(int argc, char** argv);
