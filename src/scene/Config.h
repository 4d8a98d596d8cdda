#pragma once
// Reading assets/game.json: typed access that names the exact field on every mistake
// ("assets/game.json: catalogue[2].price: expected a number").
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Curve.h"
#include "platform/engine/Math.h"

namespace sh {

struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A view of one value in the file, with its path for messages.
class ConfigNode {
 public:
  ConfigNode(const nlohmann::json& value, std::string path, std::string file)
      : value_(&value), path_(std::move(path)), file_(std::move(file)) {}

  const std::string& PathText() const { return path_; }
  const nlohmann::json& Raw() const { return *value_; }
  bool Has(const std::string& key) const;

  ConfigNode operator[](const std::string& key) const;  // the key must exist
  ConfigNode operator[](size_t index) const;             // the index must exist
  size_t Size() const;                                   // of an array
  std::vector<ConfigNode> Items() const;                 // of an array

  double Number() const;                       // finite
  double Number(double min, double max) const;  // finite, in range
  int Int(int min, int max) const;
  bool Bool() const;
  std::string String() const;  // non-empty
  std::string StringOr(const std::string& key, const std::string& fallback) const;
  double NumberOr(const std::string& key, double fallback) const;
  Vec2 Vector2() const;
  Vec3 Vector3() const;
  Color ColorValue() const;  // "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1
  // [[time, value], ...] with tangents from the neighbours, or
  // [[time, value, inTangent, outTangent], ...]; at least one key, times strictly rising.
  Curve CurveValue() const;

  [[noreturn]] void Fail(const std::string& what) const;

 private:
  const nlohmann::json* value_;
  std::string path_;
  std::string file_;
};

// The parsed file; sections are read by the builders that need them.
class GameConfig {
 public:
  // Reads and parses the file; throws ConfigError naming the file on failure.
  static GameConfig Load(const std::string& path);
  static GameConfig FromText(const std::string& text, const std::string& name);
  ConfigNode Root() const { return ConfigNode(root_, "", name_); }
  ConfigNode operator[](const std::string& key) const { return Root()[key]; }
  const std::string& Name() const { return name_; }

 private:
  nlohmann::json root_;
  std::string name_;
};

}  // namespace sh
