/*
 * Works out the data folder from the program's path alone, without using the current folder when
 * that path is absolute. FindAssetFolder tries the installed layout, then the marker, and accepts
 * a candidate only once HoldsGameJson agrees. It collects the places tried as it goes, for the
 * error text.
 */
#include "platform/storage/AssetFolder.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <vector>

namespace sh {
namespace {

namespace fs = std::filesystem;

// A marker is one line; anything longer is not ours.
constexpr size_t kMaxMarkerBytes = 4096;

std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start);
}

// The empty check matters: without it an empty folder would test "/game.json" at the root.
bool HoldsGameJson(IFileSystem& files, const std::string& folder) {
  return !folder.empty() && files.Exists(folder + "/game.json");
}

}  // namespace

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  while (true) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink adds no terminator and cuts a long path silently, so only a result shorter than the
    // buffer is known to be whole. A full buffer is doubled, from 4096 up to 65536 bytes, before
    // giving up.
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    if (buffer.size() >= (1u << 16)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

// `error` is written only when nullopt is returned.
std::optional<std::string> FindAssetFolder(IFileSystem& files, const std::string& executable,
                                           std::string& error) {
  if (executable.empty()) {
    error = "the game's data was not found: the program's own path is unknown; give --assets DIR";
    return std::nullopt;
  }
  const fs::path programFolder = fs::path(executable).parent_path();
  const std::string installed =
      (programFolder.parent_path() / "share" / "spoolhaven").lexically_normal().string();
  if (HoldsGameJson(files, installed)) return installed;

  const std::string marker = (programFolder / kAssetMarkerName).string();
  std::string looked = installed + "/game.json";
  if (files.Exists(marker)) {
    // A passing I/O error (a full descriptor table) is tried again rather than taken for no data.
    FileRead read = ReadRetrying(files, marker, kMaxMarkerBytes);
    const std::string readError = read.message;
    const auto& text = read.content;
    const std::string named = text ? Trimmed(*text) : std::string();
    // Joining with an absolute path drops programFolder, while a relative one is resolved against
    // it: "../assets" beside /build/bin/game gives /build/assets.
    const std::string folder =
        named.empty() ? std::string() : (programFolder / fs::path(named)).lexically_normal().string();
    if (HoldsGameJson(files, folder)) return folder;
    // Tells three cases apart: a marker naming a folder without game.json, a blank marker, and one
    // that could not be read.
    looked +=
        text ? ", " + (folder.empty() ? marker + " (empty)" : folder + "/game.json (named in " + marker + ")")
             : ", " + marker + " (" + readError + ")";
  }
  error = "the game's data was not found (looked for " + looked + "); give --assets DIR";
  return std::nullopt;
}

}  // namespace sh
