// A scratch directory for one test, removed at its end, and the rokuro
// command line run in this process.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/cli.h"

// What a command line gave: its exit status, stdout and stderr.
struct CommandOutcome {
    int status;
    std::string out, err;
};

// `rokuro args...`, run in this process with stdout and stderr captured.
inline CommandOutcome runCommand(std::vector<std::string> args) {
    args.insert(args.begin(), "rokuro");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = runSolidCommand(static_cast<int>(argv.size()), argv.data());
    std::string out = ::testing::internal::GetCapturedStdout();
    return {status, out, ::testing::internal::GetCapturedStderr()};
}

class Scratch : public ::testing::Test {
protected:
    // The directory is made in /tmp, named prefix and six random characters.
    explicit Scratch(std::string prefix = "rokuro-scratch-") : prefix_(std::move(prefix)) {}

    void SetUp() override {
        std::string pattern = "/tmp/" + prefix_ + "XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Writes a file, making the directories on its path as needed.
    void write(const std::string& name, const std::string& contents) const {
        std::filesystem::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << contents;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names in the directory, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    using Outcome = CommandOutcome;
    Outcome command(const std::vector<std::string>& args) const { return runCommand(args); }

    std::filesystem::path dir_;

private:
    std::string prefix_;
};
