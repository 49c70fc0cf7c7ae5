#pragma once
// Runs the gunsim program as a child process and reads what it left: exit
// status, its error output, the event log as parsed lines.

#include <json/json.h>

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gunsimtest {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  explicit TempDir(const std::string& name);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return _path; }
  std::filesystem::path operator/(const std::string& child) const { return _path / child; }
  std::string write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path _path;
};

struct RunResult {
  int status = -1;     // exit status; -1 when it did not exit normally
  std::string errors;  // standard error
  std::string output;  // standard output
};

// Changes to the child's environment: a variable set to a value, or unset.
struct EnvChange {
  std::string name;
  std::optional<std::string> value;
};

// `args` after the program name; the child's environment is ours, changed by `env`.
RunResult runGunsim(const std::vector<std::string>& args, const std::vector<EnvChange>& env = {});

// A gunsim left running while the test goes on; killed when dropped unwaited.
class RunningGunsim {
 public:
  RunningGunsim(const std::vector<std::string>& args, const std::vector<EnvChange>& env = {});
  ~RunningGunsim();
  RunningGunsim(const RunningGunsim&) = delete;
  RunningGunsim& operator=(const RunningGunsim&) = delete;

  pid_t pid() const { return _pid; }
  void signal(int number);
  RunResult wait();

 private:
  std::unique_ptr<TempDir> _capture;
  pid_t _pid = -1;
};

// One JSON object per line; a line that is not one fails the calling test.
std::vector<Json::Value> readEventLog(const std::filesystem::path& path);
std::string readFile(const std::filesystem::path& path);

// The lines of `type` (and, if given, with member `key` equal to `value`).
std::vector<Json::Value> eventsOf(const std::vector<Json::Value>& log, const std::string& type);


}  // namespace gunsimtest
