// The harness every benchmark scenario shares, defined in bench_support.cpp.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bench {

/// A fresh folder of level texts: file name (without ".txt") to its text.
std::filesystem::path WriteDataFolder(const std::string& name, const std::map<std::string, std::string>& files);

/// A level text from its cell codes and numbers, nine cells a line.
std::string LevelText(const std::vector<int>& codes, const std::vector<int>& numbers);

/// The play scene of level 1, headless, on a fresh engine over `dataFolder`; false when it did not start.
bool StartPlayScene(const std::filesystem::path& dataFolder);

/// Ends the game and removes the data folder.
void StopGame(const std::filesystem::path& dataFolder);

}  // namespace bench
