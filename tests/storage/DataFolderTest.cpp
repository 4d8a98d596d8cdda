/*
 * Checks the order in which the data folder is chosen: a non-empty override as given, then an
 * absolute XDG_DATA_HOME, then HOME, and last a folder in the working directory. Each case sets
 * both variables for its own scope, so the user's real environment neither decides a result nor is
 * changed by the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/storage/DataFolder.h"

namespace sh {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copied into a string before the variable changes, since setenv may invalidate the pointer
    // that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  // A copy would put the old value back a second time, at the end of its own scope.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  // Empty if the variable was not set at all, which differs from being set to an empty text.
  std::optional<std::string> old_;
};

TEST(DataFolder, OverrideThenXdgThenHomeThenTheWorkingFolder) {
  struct Case {
    std::optional<std::string> override;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/games/save", "/xdg", "/home/p", "/games/save"},
      {"relative/dir", "/xdg", "/home/p", "relative/dir"},
      {"", "/xdg", "/home/p", "/xdg/spoolhaven"},
      {std::nullopt, "/xdg", "/home/p", "/xdg/spoolhaven"},
      {std::nullopt, "/xdg/", "/home/p", "/xdg/spoolhaven"},
      {std::nullopt, "", "/home/p", "/home/p/.local/share/spoolhaven"},
      {std::nullopt, "relative", "/home/p", "/home/p/.local/share/spoolhaven"},
      {std::nullopt, nullptr, "/home/p", "/home/p/.local/share/spoolhaven"},
      {std::nullopt, nullptr, "", "./spoolhaven-data"},
      {std::nullopt, nullptr, nullptr, "./spoolhaven-data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedVariable xdg("XDG_DATA_HOME", c.xdg);
    ScopedVariable home("HOME", c.home);
    EXPECT_EQ(ResolveDataFolder(c.override), c.expected);
  }
}

}  // namespace
}  // namespace sh
