/*
 * Claims a data folder by keeping a flock-locked descriptor open, and probes whether a folder
 * accepts new files. take stores the descriptor in fd_ only once the lock is held, and release
 * closes it, which gives the lock up while the file itself stays in place.
 */
#include "core/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wz {

FolderLock::~FolderLock() {
  release();
}

void FolderLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

bool FolderLock::take(const std::string& folder, std::string& error) {
  // An earlier claim is dropped first, even if the new one then fails.
  release();
  const std::string path = folder + "/" + FILE_NAME;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because pread and close may overwrite errno.
    const int err = errno;
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    std::string owner = n > 0 ? std::string(buf, size_t(n)) : std::string();
    while (!owner.empty() && (owner.back() == '\n' || owner.back() == ' ')) owner.pop_back();
    if (err == EWOULDBLOCK) {
      error = "the data folder " + folder + " is in use by another server" +
              (owner.empty() ? std::string() : " (process " + owner + ")");
    } else {
      error = "cannot lock " + path + ": " + std::strerror(err);
    }
    return false;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied only under the lock, so a refused process never erases the owner's id and a longer old
  // id leaves no digits behind.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds without the id; the id only makes the refusal friendlier.
  }
  fd_ = fd;
  return true;
}

bool folder_writable(const std::string& folder, std::string& error) {
  const std::string probe = folder + "/.write-probe-" + std::to_string(::getpid());
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // fsync brings out write errors that the page cache would otherwise hide.
  bool ok = ::write(fd, "x", 1) == 1 && ::fsync(fd) == 0;
  if (!ok) error = std::strerror(errno);
  ::close(fd);
  ::unlink(probe.c_str());
  return ok;
}

}  // namespace wz
