/*
 * Turns JSON text into checked values and stops at the first mistake with a ConfigError that gives
 * the file, the field's path and what was expected. GameConfig parses the text and owns the tree,
 * while a ConfigNode is a view of one value in it, and each lookup returns another view with a
 * longer path. Because nodes hold plain pointers, the GameConfig must outlive them and stay in
 * place while they are used. The readers test the JSON type before converting, so a wrong type is
 * reported with its path instead of as a library exception.
 */
#include "scene/Config.h"

#include <cmath>
#include <sstream>

#include "platform/storage/FileSystem.h"

namespace sh {
namespace {

// The root's path is empty and adds no dot: "price" at the root, "catalogue[2].price" deeper down.
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

// Gives -1 for anything that is not a hex digit; the caller must check for it before using the
// value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Never returns, which is why readers can end in a call to it without a return value.
void ConfigNode::Fail(const std::string& what) const {
  throw ConfigError(file_ + ": " + (path_.empty() ? std::string("(root)") : path_) + ": " + what);
}

// A key whose value is null still counts as present, so the readers with a fallback reject it
// rather than use the fallback.
bool ConfigNode::Has(const std::string& key) const { return value_->is_object() && value_->contains(key); }

ConfigNode ConfigNode::operator[](const std::string& key) const {
  if (!value_->is_object()) Fail("expected an object");
  const auto it = value_->find(key);
  // A temporary node carries the path of the absent key, so the message names that field and not
  // its parent.
  if (it == value_->end()) ConfigNode(*value_, Join(path_, key), file_).Fail("missing");
  return ConfigNode(*it, Join(path_, key), file_);
}

ConfigNode ConfigNode::operator[](size_t index) const {
  if (!value_->is_array()) Fail("expected an array");
  const std::string p = path_ + "[" + std::to_string(index) + "]";
  // Checked before the subscript below, since reading a const JSON array past its end is
  // undefined.
  if (index >= value_->size()) ConfigNode(*value_, p, file_).Fail("missing");
  return ConfigNode((*value_)[index], p, file_);
}

size_t ConfigNode::Size() const {
  // The library also gives a size for objects and null, so the type has to be tested first.
  if (!value_->is_array()) Fail("expected an array");
  return value_->size();
}

std::vector<ConfigNode> ConfigNode::Items() const {
  std::vector<ConfigNode> items;
  for (size_t i = 0; i < Size(); ++i) items.push_back((*this)[i]);
  return items;
}

double ConfigNode::Number() const {
  if (!value_->is_number()) Fail("expected a number");
  const double v = value_->get<double>();
  // The ranged overload relies on this: NaN compares false with both bounds and would otherwise
  // pass.
  if (!std::isfinite(v)) Fail("expected a finite number");
  return v;
}

double ConfigNode::Number(double min, double max) const {
  const double v = Number();
  if (v < min || v > max) {
    std::ostringstream s;
    s << "expected a number from " << min << " to " << max;
    Fail(s.str());
  }
  return v;
}

int ConfigNode::Int(int min, int max) const {
  // A number written as 3.0 is stored as floating point and refused.
  if (!value_->is_number_integer()) Fail("expected an integer");
  const auto v = value_->get<long long>();
  // Compared as long long before narrowing, so 5000000000 is reported as out of range instead of
  // being cut down to an int.
  if (v < min || v > max)
    Fail("expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
  return static_cast<int>(v);
}

bool ConfigNode::Bool() const {
  if (!value_->is_boolean()) Fail("expected true or false");
  return value_->get<bool>();
}

std::string ConfigNode::String() const {
  if (!value_->is_string()) Fail("expected a text");
  auto s = value_->get<std::string>();
  if (s.empty()) Fail("expected a non-empty text");
  return s;
}

// The fallback covers only an absent key; a present value that is empty or of the wrong type still
// fails.
std::string ConfigNode::StringOr(const std::string& key, const std::string& fallback) const {
  return Has(key) ? (*this)[key].String() : fallback;
}

double ConfigNode::NumberOr(const std::string& key, double fallback) const {
  return Has(key) ? (*this)[key].Number() : fallback;
}

Vec2 ConfigNode::Vector2() const {
  if (!value_->is_array() || value_->size() != 2) Fail("expected [x, y]");
  return Vec2((*this)[0].Number(), (*this)[1].Number());
}

Vec3 ConfigNode::Vector3() const {
  if (!value_->is_array() || value_->size() != 3) Fail("expected [x, y, z]");
  return Vec3((*this)[0].Number(), (*this)[1].Number(), (*this)[2].Number());
}

Color ConfigNode::ColorValue() const {
  if (value_->is_string()) {
    const std::string s = value_->get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts at 1, so "#rrggbb" comes out opaque.
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // Each step reads the two digits after position i into channel i / 2. "#ff8000" gives 255,
      // 128 and 0, so 1, about 0.502 and 0; the nine-character form takes a fourth step for alpha.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = HexDigit(s[i + 1]);
        const int lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) ok = false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) return Color(c[0], c[1], c[2], c[3]);
    }
    Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
  }
  if (value_->is_array() && (value_->size() == 3 || value_->size() == 4)) {
    // Fills all four channels with 1, so a three-number array is opaque too.
    Color c(1.0f);
    for (size_t i = 0; i < value_->size(); ++i)
      c[static_cast<int>(i)] = static_cast<float>((*this)[i].Number(0, 1));
    return c;
  }
  Fail("expected a colour \"#rrggbb\" or [r, g, b, a]");
}

Curve ConfigNode::CurveValue() const {
  const auto items = Items();
  if (items.empty()) Fail("expected at least one key");
  std::vector<Keyframe> keys;
  for (const auto& item : items) {
    const size_t n = item.Size();
    if (n != 2 && n != 4) item.Fail("expected [time, value] or [time, value, inTangent, outTangent]");
    Keyframe k;
    k.time = static_cast<float>(item[0].Number());
    k.value = static_cast<float>(item[1].Number());
    // Compared after rounding to float, so two times that become equal are refused as well; they
    // could make the slope below divide by zero.
    if (!keys.empty() && !(k.time > keys.back().time)) item[0].Fail("key times must rise");
    if (n == 4) {
      k.inTangent = static_cast<float>(item[2].Number());
      k.outTangent = static_cast<float>(item[3].Number());
    } else {
      // NaN can serve as the mark for "not given" because Number() lets no NaN through.
      k.inTangent = k.outTangent = NAN;  // filled below
    }
    keys.push_back(k);
  }
  // Keys given without tangents get the slope between their neighbours (flat at the ends
  // of a single key), which keeps a designer's curve smooth and free of overshoot between
  // monotonic keys.
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!std::isnan(keys[i].inTangent)) continue;
    float slope = 0;
    if (keys.size() > 1) {
      const Keyframe& a = keys[i == 0 ? 0 : i - 1];
      const Keyframe& b = keys[i + 1 < keys.size() ? i + 1 : i];
      // The first and last keys use themselves as the missing neighbour. For [0, 0], [1, 2], [3,
      // 3] the slopes are 2, 1 and 0.5.
      slope = (b.value - a.value) / (b.time - a.time);
    }
    keys[i].inTangent = keys[i].outTangent = slope;
  }
  return Curve(std::move(keys));
}

GameConfig GameConfig::FromText(const std::string& text, const std::string& name) {
  GameConfig config;
  config.name_ = name;
  // With exceptions turned off, a parse error yields a discarded value. It is tested first, or
  // broken JSON would be reported as a missing top-level object.
  config.root_ = nlohmann::json::parse(text, nullptr, false);
  if (config.root_.is_discarded()) throw ConfigError(name + ": not valid JSON");
  if (!config.root_.is_object()) throw ConfigError(name + ": expected an object at the top");
  return config;
}

// A read that fails half way is an I/O error, not a file that is not JSON: the message says
// which, with the system's own words.
GameConfig GameConfig::Load(const std::string& path) {
  // 16 MiB, the size limit passed to the read.
  constexpr size_t kMaxConfigBytes = 16u << 20;
  FileRead read = ReadRetrying(RealFileSystem(), path, kMaxConfigBytes);
  if (!read.content) throw ConfigError(path + ": cannot be read (" + read.message + ")");
  return FromText(*read.content, path);
}

}  // namespace sh
