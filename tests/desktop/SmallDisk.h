#pragma once
// A small tmpfs that can be filled to leave a few pages of room, for outputs
// that meet a full disk. Mounting needs root: without it the disk says why it
// cannot be used, and the test skips with that message.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace gunsimtest {

class SmallDisk {
 public:
  static constexpr off_t kPage = 4096;

  SmallDisk() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gunsim-disk-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      _why = "cannot make a folder to mount on";
      return;
    }
    _dir = pattern;
    if (::geteuid() != 0) {
      _why = "mounting a small tmpfs needs root";
    } else if (::mount("tmpfs", _dir.c_str(), "tmpfs", 0, "size=256k") != 0) {
      _why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    } else {
      _mounted = true;
    }
  }
  ~SmallDisk() {
    if (_mounted) ::umount2(_dir.c_str(), MNT_DETACH);
    if (!_dir.empty()) ::rmdir(_dir.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Why the disk cannot be used here; empty when it can.
  const std::string& unusable() const { return _why; }
  const std::string& path() const { return _dir; }
  std::filesystem::path operator/(const std::string& name) const { return std::filesystem::path(_dir) / name; }

  // Takes all the room but `pages` pages (none: a full disk).
  void fillLeaving(off_t pages) {
    const int fd = ::open((*this / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::string block(kPage, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
    if (::ftruncate(fd, size / kPage * kPage - pages * kPage) != 0) size = 0;
    ::close(fd);
  }

 private:
  std::string _dir;
  std::string _why;
  bool _mounted = false;
};

}  // namespace gunsimtest
