// The patch folders watched with inotify (Linux and Android). Events are
// queued by the change itself, so a read of the watch after a patch was
// written always sees them.

#include "platform/detail/PatchWatch.h"

#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace bigfile_detail {

namespace {

// Whatever could make an absent or unreadable index readable: a folder or
// file made, moved in, written, its rights changed; or a watched folder gone.
constexpr uint32_t kChanges = IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                              IN_MOVE_SELF;

// Drains what is queued; true when anything was, or the watch failed. Asking
// how much is queued is the cheaper call when nothing is, the usual answer.
bool drained(int fd) {
  int queued = 0;
  if (::ioctl(fd, FIONREAD, &queued) == 0 && queued == 0) return false;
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
  bool watchingWritable = false;
  bool unwatchable = false;
  bool quiet = false;

  Folders(const std::string& writableFolder, const char* patchFolderName)
      : writable(writableFolder), patch(writableFolder + patchFolderName) {}
  ~Folders() {
    if (fd >= 0) ::close(fd);
  }

  // Watches are added again after every change: the patch folder may have
  // just been made, or a folder replaced. Adding one twice keeps one.
  // Without a writable folder to watch (or any watch at all) it is not tried
  // again: every read then looks, as it must.
  void watch() {
    if (unwatchable) return;
    if (fd < 0) fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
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
  if (f.quiet && !drained(f.fd)) return false;
  // Watched before the look, so nothing that happens after it goes unseen.
  f.quiet = false;
  f.watch();
  return true;
}

void PatchWatch::foundNothing() {
  if (_folders) _folders->quiet = _folders->fd >= 0 && _folders->watchingWritable;
}

}  // namespace bigfile_detail
