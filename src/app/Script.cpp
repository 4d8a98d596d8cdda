/*
 * Turns script text into a list of commands, then plays that list against a GameSession. The
 * callers parse the whole text before running it, so a mistake on the last line is reported before
 * the first tap. Each line is split into words, looked up in one table, and its numbers are
 * converted and range-checked. The runner relies on those checks and passes the values straight
 * on; the failure it still reports is a path the session cannot match.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "scene/GameSession.h"

namespace sh {
namespace {

// Splits at whitespace without any quoting, so a path or file name containing a space becomes two
// words. The '\r' of a CRLF line counts as whitespace and vanishes.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// std::from_chars ignores the locale but refuses a leading '+', so one is removed first: "+3600"
// gives 3600. Requiring ptr == end rejects "5s", and isfinite rejects "inf" and "nan", which
// from_chars accepts. `out` may be changed even when the result is false.
bool ParseNumber(std::string text, double& out) {
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

struct Syntax {
  const char* word;
  ScriptCommand::Kind kind;
  int args;      // words after the command
  bool numeric;  // the first argument is a number
};

// Adding a command takes a row here and a case in RunScriptCommand. `numeric` covers the first
// argument alone; the second number of tap-at is parsed separately in ParseScript.
constexpr Syntax kSyntax[] = {
    {"wait", ScriptCommand::Kind::Wait, 1, true},
    {"tap", ScriptCommand::Kind::Tap, 1, false},
    {"tap-at", ScriptCommand::Kind::TapAt, 2, true},
    {"drag", ScriptCommand::Kind::Drag, 2, false},
    {"swipe", ScriptCommand::Kind::Swipe, 1, true},
    {"background", ScriptCommand::Kind::Background, 0, false},
    {"foreground", ScriptCommand::Kind::Foreground, 0, false},
    {"clock", ScriptCommand::Kind::Clock, 1, true},
    {"state", ScriptCommand::Kind::State, 0, false},
    {"screenshot", ScriptCommand::Kind::Screenshot, 1, false},
    {"quit", ScriptCommand::Kind::Quit, 0, false},
};

}  // namespace

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, const std::string& name,
                                                      std::string& error) {
  std::vector<ScriptCommand> commands;
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    const auto words = Words(line);
    // '#' counts at the start of the first word only: "quit # done" is a quit with two extra words
    // and is refused below.
    if (words.empty() || words[0][0] == '#') continue;
    const Syntax* syntax = nullptr;
    for (const auto& s : kSyntax)
      if (words[0] == s.word) syntax = &s;
    const std::string where = name + ":" + std::to_string(lineNumber) + ": ";
    if (!syntax) {
      error = where + "unknown command '" + words[0] + "'";
      return std::nullopt;
    }
    // The command itself is not an argument: "tap-at 0.5 0.25" has three words, and 3 - 1 matches
    // its 2.
    if (static_cast<int>(words.size()) - 1 != syntax->args) {
      error = where + "'" + words[0] + "' takes " + std::to_string(syntax->args) + " argument(s)";
      return std::nullopt;
    }
    ScriptCommand c;
    c.kind = syntax->kind;
    c.line = lineNumber;
    if (syntax->args >= 1) c.first = words[1];
    if (syntax->args >= 2) c.second = words[2];
    if (syntax->numeric && !ParseNumber(c.first, c.number)) {
      error = where + "'" + c.first + "' is not a number";
      return std::nullopt;
    }
    if (c.kind == ScriptCommand::Kind::TapAt) {
      if (!ParseNumber(c.second, c.secondNumber)) {
        error = where + "'" + c.second + "' is not a number";
        return std::nullopt;
      }
      // Both ends are allowed, so 0 and 1 themselves pass.
      if (c.number < 0 || c.number > 1 || c.secondNumber < 0 || c.secondNumber > 1) {
        error = where + "a point on the screen is two fractions from 0 to 1";
        return std::nullopt;
      }
    }
    // A negative swipe is left alone, since its sign gives the direction; zero is accepted for
    // wait and clock.
    if ((c.kind == ScriptCommand::Kind::Wait || c.kind == ScriptCommand::Kind::Clock) && c.number < 0) {
      error = where + "time cannot go backwards";
      return std::nullopt;
    }
    commands.push_back(std::move(c));
  }
  return commands;
}

ScriptOutcome RunScriptCommand(GameSession& session, const ScriptCommand& c, std::string& error) {
  using Kind = ScriptCommand::Kind;
  switch (c.kind) {
    case Kind::Wait:
      session.RunSeconds(c.number);
      break;
    case Kind::Tap:
      if (!session.Tap(c.first, error)) return ScriptOutcome::BadPath;
      break;
    case Kind::TapAt:
      session.TapAt(static_cast<float>(c.number), static_cast<float>(c.secondNumber));
      break;
    case Kind::Drag:
      if (!session.Drag(c.first, c.second, error)) return ScriptOutcome::BadPath;
      break;
    case Kind::Swipe:
      session.Swipe(static_cast<float>(c.number));
      break;
    case Kind::Background:
      session.Background();
      break;
    case Kind::Foreground:
      session.Foreground();
      break;
    case Kind::Clock:
      session.AdvanceClock(c.number);
      break;
    case Kind::State:
      std::printf("%s\n", DumpState(session.State(), -1).c_str());
      // Flushed so that a program reading through a pipe gets the state before the next command
      // runs.
      std::fflush(stdout);
      break;
    case Kind::Screenshot:
      // A screenshot that fails is reported, but the script goes on and the outcome stays
      // Finished.
      if (!session.Backend().SaveScreenshot(c.first))
        std::fprintf(stderr, "spoolhaven: screenshot %s not written (needs the window host)\n",
                     c.first.c_str());
      break;
    case Kind::Quit:
      return ScriptOutcome::Quit;
  }
  return ScriptOutcome::Finished;
}

ScriptOutcome RunScript(GameSession& session, const std::vector<ScriptCommand>& commands,
                        std::string& error) {
  for (const ScriptCommand& c : commands) {
    // A game that stopped on its own (StoppedBecause) takes no more commands.
    if (!session.Running()) return ScriptOutcome::Quit;
    if (const ScriptOutcome outcome = RunScriptCommand(session, c, error); outcome != ScriptOutcome::Finished)
      return outcome;
  }
  // Also reached with an empty list, or when the game stops during the last command; main tells
  // the latter by StoppedBecause.
  return ScriptOutcome::Finished;
}

}  // namespace sh
