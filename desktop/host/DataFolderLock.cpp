#include "DataFolderLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "UsageError.h"

namespace gunsim {
namespace {

flock wholeFile(short type) {
  flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

// The holder as the kernel reports it; it may have let go since we asked.
std::string holderOf(int fd) {
  flock probe = wholeFile(F_WRLCK);
  if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid > 0) {
    return "process " + std::to_string(probe.l_pid);
  }
  return "another process";
}

}  // namespace

std::string dataFolderLockFile(const std::string& folder) {
  return (std::filesystem::path(folder) / "gunsim.lock").string();
}

// A process-owned lock (not an open-file one), so that F_GETLK names its
// holder. Such a lock goes with any descriptor of the file the process
// closes; this is the only one, and it stays open until the process ends.
void holdDataFolder(const std::string& folder) {
  const std::string path = dataFolderLockFile(folder);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw UsageError("cannot lock the data folder " + folder + ": " + path + ": " + std::strerror(errno));
  flock lock = wholeFile(F_WRLCK);
  if (::fcntl(fd, F_SETLK, &lock) == 0) return;
  const int error = errno;
  const bool held = error == EACCES || error == EAGAIN;
  const std::string holder = held ? holderOf(fd) : std::string();
  ::close(fd);
  if (!held) throw UsageError("cannot lock the data folder " + folder + ": " + std::strerror(error));
  throw UsageError("the data folder " + folder + " is in use by another game, " + holder +
                   " (--data-dir chooses another folder)");
}

}  // namespace gunsim
