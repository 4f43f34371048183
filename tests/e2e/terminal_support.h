// What the terminal journeys share: a journey as steps of keys and what the screen then shows,
// run on a real terminal (a tmux pane) or by the headless host from the same keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "tmux_session.h"

namespace orvendal::e2e {

// Keys sent together, then what the screen shows (or no longer shows) once they are handled.
struct Step {
  std::vector<std::string> keys;  // tmux key names
  std::string shows;
  std::string hides;
};

// The script line of the headless host for a tmux key name.
inline std::string ScriptLine(const std::string& key) {
  if (key == "Escape") return "Esc";
  if (key == "BTab") return "Shift+Tab";
  if (key.size() == 1) return "text:" + key;
  return key;
}

// The screens a headless run logged for the same keys, as UTF-8 text.
inline std::vector<std::string> HeadlessScreens(const AppFolder& app, const std::string& program,
                                                const std::vector<Step>& steps, int* exit_code) {
  std::string keys;
  for (const Step& step : steps) {
    for (const std::string& key : step.keys) keys += ScriptLine(key) + "\n";
  }
  app.Write("keys.txt", keys);
  const ProgramResult r =
      app.Run(program, {}, {{"ORVENDAL_KEYS", "keys.txt"}, {"ORVENDAL_SCREENS", "screens.txt"}});
  *exit_code = r.exit_code;
  std::string log = app.Read("screens.txt");
  log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
  std::vector<std::string> screens;
  std::stringstream in(log);
  std::string line;
  std::vector<std::string> current;
  while (std::getline(in, line)) {
    if (line.rfind("--- screen ", 0) == 0) {
      if (!current.empty()) screens.push_back(Joined(current));
      current.clear();
      continue;
    }
    current.push_back(line);
  }
  if (!current.empty()) screens.push_back(Joined(current));
  return screens;
}

class Terminal {
 public:
  Terminal(int columns, int rows) : tmux_(columns, rows), columns_(columns), rows_(rows) {}

  bool Start(const AppFolder& app, const std::string& command) {
    return tmux_.Start(app.work(), command, kTerminalEnv);
  }
  void Resize(int columns, int rows) {
    tmux_.Resize(columns, rows);
    columns_ = columns;
    rows_ = rows;
  }
  // Sends the step's keys and waits until the screen shows (or no longer shows) its text; the
  // program's screen then, once two captures agree.
  std::string Do(const Step& step) {
    if (!step.keys.empty()) tmux_.Keys(step.keys);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string previous;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string screen = Screen(false);
      const bool shown = step.shows.empty() || screen.find(step.shows) != std::string::npos;
      const bool hidden = step.hides.empty() || screen.find(step.hides) == std::string::npos;
      if (shown && hidden && screen == previous) return Screen(true);
      previous = shown && hidden ? screen : std::string();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "waiting for \"" << step.shows << "\" / not \"" << step.hides << "\"\n"
                  << Screen(false);
    return Screen(false);
  }
  // The program's screen; with `strict`, text beside it is a failure.
  std::string Screen(bool strict = false) {
    std::vector<std::string> outside;
    const std::string screen = Joined(ProgramScreen(tmux_.Capture(), columns_, rows_, &outside));
    if (strict) {
      for (const std::string& line : outside) ADD_FAILURE() << "beside the screen: " << line;
    }
    return screen;
  }
  TmuxSession& tmux() { return tmux_; }

 private:
  TmuxSession tmux_;
  int columns_;
  int rows_;
};

}  // namespace orvendal::e2e
