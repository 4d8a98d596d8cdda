#pragma once
// The scripted driver: commands, one a line, run in order on either host.
//   wait S | tap PATH | drag PATH PATH | swipe DX | background | foreground | clock +S
//   state | screenshot FILE | quit
// Blank lines and lines starting with '#' are skipped.
#include <optional>
#include <string>
#include <vector>

namespace sh {

class GameSession;

struct ScriptCommand {
  enum class Kind { Wait, Tap, TapAt, Drag, Swipe, Background, Foreground, Clock, State, Screenshot, Quit };
  Kind kind = Kind::Wait;
  double number = 0;
  double secondNumber = 0;  // tap-at: the second fraction
  std::string first;
  std::string second;
  int line = 0;
};

// Parses a script; nullopt with `error` ("script.txt:3: ...") on the first bad line.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, const std::string& name,
                                                      std::string& error);

enum class ScriptOutcome { Finished, Quit, WindowClosed, BadPath };

// Runs one command to its end (a wait runs its frames); Finished unless it quits or names a
// path that matches nothing. For a host that must hand each frame back to its caller.
ScriptOutcome RunScriptCommand(GameSession& session, const ScriptCommand& command, std::string& error);

// Runs the commands; `state` lines go to stdout. On BadPath `error` names the path.
ScriptOutcome RunScript(GameSession& session, const std::vector<ScriptCommand>& commands, std::string& error);

}  // namespace sh
