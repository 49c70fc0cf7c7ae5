// The patch folders watched with inotify (Linux and Android), the watch held
// in an epoll set of its own. Events are queued by the change itself, and
// queueing one marks the set ready before the changing call returns, so a
// look at the set after a patch was written always sees it.

#include "platform/detail/PatchWatch.h"

#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace bigfile_detail {

namespace {

// Whatever could make an absent or unreadable index readable: a folder or
// file made, moved in, written, its rights changed; or a watched folder gone.
constexpr uint32_t kChanges = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                              IN_MOVE_SELF;

// Drains what is queued; true when anything was, or the watch failed. Nothing
// queued is the usual answer, and a zero-timeout wait on the set gives it
// from the set's ready mark alone: the cheapest system call here that can
// tell (asking the watch how much it holds cost a third more). A failed wait
// falls through to reading the watch, which answers too.
bool drained(int fd, int readiness) {
  epoll_event ready{};
  if (::epoll_wait(readiness, &ready, 1, 0) == 0) return false;
  alignas(inotify_event) char events[4096];
  bool any = false;
  for (;;) {
    const ssize_t n = ::read(fd, events, sizeof events);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return any || !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }
}

}  // namespace

struct PatchWatch::Folders {
  std::string writable;
  std::string patch;
  int fd = -1;
  int readiness = -1;  // the epoll set holding fd
  bool watchingWritable = false;
  bool unwatchable = false;
  bool quiet = false;

  Folders(const std::string& writableFolder, const char* patchFolderName)
      : writable(writableFolder), patch(writableFolder + patchFolderName) {}
  ~Folders() { closeBoth(); }

  void closeBoth() {
    if (readiness >= 0) ::close(readiness);
    if (fd >= 0) ::close(fd);
    fd = readiness = -1;
  }

  // The watch and its set, or neither.
  void open() {
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    readiness = fd < 0 ? -1 : ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event wanted{};
    wanted.events = EPOLLIN;
    if (readiness < 0 || ::epoll_ctl(readiness, EPOLL_CTL_ADD, fd, &wanted) != 0) closeBoth();
  }

  // Watches are added again after every change: the patch folder may have
  // just been made, or a folder replaced. Adding one twice keeps one.
  // Without a writable folder to watch (or any watch at all) it is not tried
  // again: every read then looks, as it must.
  void watch() {
    if (unwatchable) return;
    if (fd < 0) open();
    watchingWritable = fd >= 0 && ::inotify_add_watch(fd, writable.c_str(), kChanges | IN_ONLYDIR) >= 0;
    if (!watchingWritable) {
      unwatchable = true;
      return;
    }
    ::inotify_add_watch(fd, patch.c_str(), kChanges | IN_ONLYDIR);
  }
};

PatchWatch::PatchWatch() = default;

PatchWatch::~PatchWatch() = default;

bool PatchWatch::lookAgain(const std::string& writableFolder, const char* patchFolderName) {
  if (!_folders || _folders->writable != writableFolder) {
    _folders = std::make_unique<Folders>(writableFolder, patchFolderName);
  }
  Folders& f = *_folders;
  if (f.quiet && !drained(f.fd, f.readiness)) return false;
  // Watched before the look, so nothing that happens after it goes unseen.
  f.quiet = false;
  f.watch();
  return true;
}

void PatchWatch::foundNothing() {
  if (_folders) _folders->quiet = _folders->fd >= 0 && _folders->watchingWritable;
}

}  // namespace bigfile_detail
