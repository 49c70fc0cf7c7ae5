/*
 * Starts the program as a child whose standard output and error go to two files in a private
 * temporary folder, and reads those files back after the child has been reaped. A one-shot run is
 * a long-lived one waited for at once, so both take the same path through the constructor and
 * wait(). The process id is the shared state: it is positive only while there is a child left to
 * signal or reap. Problems found here are mostly recorded as test failures, so callers get a
 * result back instead of an exception.
 */
#include "GunsimRun.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace gunsimtest {
namespace {

// In a cross build the program is the target's: the emulator that runs this
// test must run it too, since the kernel cannot.
std::vector<std::string> emulatorWords() {
  std::vector<std::string> words;
  // Split at whitespace, so "emu -L /sys" gives three words and quotes have no effect. Unset gives
  // no words, and the program itself then becomes argv[0].
  if (const char* emulator = std::getenv("GE_TEST_EMULATOR")) {
    std::istringstream in(emulator);
    for (std::string word; in >> word;) words.push_back(word);
  }
  return words;
}

std::vector<std::string> environmentWith(const std::vector<EnvChange>& changes) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    bool changed = false;
    // The "=" makes the whole name match: a change to HOME drops "HOME=/root" but keeps
    // "HOMEPAGE=x".
    for (const EnvChange& change : changes) changed = changed || variable.rfind(change.name + "=", 0) == 0;
    if (!changed) variables.push_back(variable);
  }
  for (const EnvChange& change : changes) {
    if (change.value) variables.push_back(change.name + "=" + *change.value);
  }
  return variables;
}

}  // namespace

RunResult runGunsim(const std::vector<std::string>& args, const std::vector<EnvChange>& env) {
  RunningGunsim run(args, env);
  return run.wait();
}

RunningGunsim::RunningGunsim(const std::vector<std::string>& args, const std::vector<EnvChange>& env)
    : _capture(std::make_unique<TempDir>("gunsim_capture")) {
  const std::string out = (*_capture / "stdout").string();
  const std::string err = (*_capture / "stderr").string();

  std::vector<std::string> words = emulatorWords();
  words.emplace_back(GUNSIM_PROGRAM);
  words.insert(words.end(), args.begin(), args.end());
  // These pointers lead into the strings of `words`, which must stay unchanged until the spawn has
  // returned; `envp` depends on `variables` in the same way.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environmentWith(env);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Returns the error number instead of setting errno, and looks argv[0] up in PATH when it has no
  // slash.
  const int spawned = posix_spawnp(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    _pid = -1;
  }
}

RunningGunsim::~RunningGunsim() {
  // The guard matters because kill() with -1 reaches every process we may signal, and with 0 our
  // own process group.
  if (_pid <= 0) return;
  ::kill(_pid, SIGKILL);
  waitpid(_pid, nullptr, 0);
}

void RunningGunsim::signal(int number) {
  if (_pid > 0) ::kill(_pid, number);
}

RunResult RunningGunsim::wait() {
  RunResult result;
  if (_pid <= 0) return result;
  int status = 0;
  waitpid(_pid, &status, 0);
  // Once reaped, the id may be given to another process; clearing it turns a later signal(),
  // wait() or destructor into a no-op.
  _pid = -1;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = readFile(*_capture / "stdout");
  result.errors = readFile(*_capture / "stderr");
  return result;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<Json::Value> readEventLog(const std::filesystem::path& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << "no event log at " << path;
  std::vector<Json::Value> lines;
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (std::string line; std::getline(in, line);) {
    Json::Value value;
    std::string errors;
    const bool ok = reader->parse(line.data(), line.data() + line.size(), &value, &errors);
    // isObject() comes before the member lookups, which need an object. A bad line is recorded as
    // a failure and still kept in the result.
    EXPECT_TRUE(ok && value.isObject() && value["frame"].isUInt64() && value["type"].isString())
        << "not an event line: " << line;
    lines.push_back(value);
  }
  return lines;
}

std::vector<Json::Value> eventsOf(const std::vector<Json::Value>& log, const std::string& type) {
  std::vector<Json::Value> found;
  for (const Json::Value& line : log) {
    if (line["type"].asString() == type) found.push_back(line);
  }
  return found;
}

TempDir::TempDir(const std::string& name) {
  // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds the
  // real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / (name + "_XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  _path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(_path, ec);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
  const std::filesystem::path file = _path / name;
  // The temporary stream closes at the end of this statement, so the text is in the file before a
  // child is given its path.
  std::ofstream(file) << text;
  return file.string();
}

}  // namespace gunsimtest
