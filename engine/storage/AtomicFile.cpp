/*
 * Replaces whole files through a temporary sibling and a rename, and reads whole files into
 * memory. Write clears the target's leftover temporaries, then creates, fills, syncs and closes a
 * new one before renaming it, so the target's name never points at partial content. The pid inside
 * each temporary's name links the two halves: CreateTemporary puts it there, and
 * RemoveStaleTemporaries reads it back to tell a leftover from a write still under way.
 */
#include "engine/storage/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>
#include <vector>

namespace fl {
namespace {

std::atomic<uint64_t> g_WritesDone{0};

// Takes the error number as an argument because cleanup calls made before the message is built may
// change errno.
std::string Failure(const std::string& what, const std::string& path, int err) {
    return what + " \"" + path + "\": " + std::strerror(err);
}

// "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt" gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Opens a new file next to path with a name nobody else is using.
int CreateTemporary(const std::string& path, std::string& tmpPath) {
    static std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpPath = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(rng() % 1000000000ULL);
        // O_EXCL makes the open fail with EEXIST if the name is taken, so an existing file is
        // never truncated. Only that error tries another name; others go back to the caller with
        // errno set.
        int fd = open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// write may take only part of the bytes, so the loop drops what was taken and goes on. An
// interrupted call is repeated, and empty input succeeds without a call.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The pid in "<name>.tmp-<pid>-<n>", or 0 when the name is not of that form.
pid_t TemporaryOwner(std::string_view name) {
    // The last marker counts, so a target whose own name contains one still parses:
    // "a.tmp-1-2.tmp-77-5" gives 77.
    const size_t at = name.rfind(".tmp-");
    if (at == std::string_view::npos || at == 0) return 0;
    std::string_view rest = name.substr(at + 5);
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
    for (char c : rest.substr(dash + 1))
        if (c < '0' || c > '9') return 0;
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
    // The number must fill everything up to the dash: "12x-5" stops at the x and gives 0, as does
    // a pid too large for pid_t. Zero must not get through, since kill treats it as a process
    // group.
    if (ec != std::errc() || end != rest.data() + dash || pid <= 0) return 0;
    return pid;
}

// Signal 0 delivers nothing and only tests for the process. A refusal such as EPERM means it
// exists under another user, so only ESRCH counts as gone.
bool Running(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

int AtomicFile::RemoveStaleTemporaries(const std::string& folder, std::string_view target) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    const std::string prefix = target.empty() ? std::string() : std::string(target) + ".tmp-";
    // Collected first and unlinked after closedir, so this function does not change the folder
    // while readdir walks it.
    std::vector<std::string> stale;
    while (dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (!prefix.empty() && !name.starts_with(prefix)) continue;
        const pid_t owner = TemporaryOwner(name);
        // Before one write (a target given) this process may be writing elsewhere: its own are left then.
        if (owner == 0 || (owner == getpid() ? !prefix.empty() : Running(owner))) continue;
        std::string path = folder + "/" + e->d_name;
        struct stat st{};
        // lstat does not follow links, so a symbolic link or folder with a matching name stays.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) stale.push_back(std::move(path));
    }
    closedir(dir);
    int removed = 0;
    for (const std::string& path : stale) removed += unlink(path.c_str()) == 0;
    return removed;
}

bool AtomicFile::Write(const std::string& path, std::string_view bytes, std::string& error) {
    if (path.empty()) {
        error = "Cannot write \"\": the path is empty";
        return false;
    }
    const size_t slash = path.find_last_of('/');
    RemoveStaleTemporaries(FolderOf(path), slash == std::string::npos ? std::string_view(path)
                                                                      : std::string_view(path).substr(slash + 1));
    std::string tmp;
    // The temporary shares the target's folder because rename cannot cross file systems.
    int fd = CreateTemporary(path, tmp);
    if (fd < 0) {
        error = Failure("Cannot create a temporary file for", path, errno);
        return false;
    }
    auto fail = [&](const char* what) {
        // Saved first, as close and unlink may overwrite errno. The lambda holds fd by reference
        // and so sees the -1 set once the file is closed.
        int err = errno;
        if (fd >= 0) close(fd);
        unlink(tmp.c_str());
        error = Failure(what, path, err);
        return false;
    };
    // Replacing a file should not change who may read it.
    struct stat st{};
    // With no existing target this is skipped, and the new file keeps 0666 less the umask. The
    // mask 07777 keeps the permission bits and drops the file type.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && fchmod(fd, st.st_mode & 07777) != 0)
        return fail("Cannot copy the permissions of");
    if (!WriteAll(fd, bytes)) return fail("Cannot write");
    // Must come before the rename: otherwise a power cut could leave the target's name on data
    // that never reached the disk.
    if (fsync(fd) != 0) return fail("Cannot flush");
    int closed = close(fd);
    // Cleared even if close failed, because Linux has released the descriptor by then and a second
    // close could hit one opened since.
    fd = -1;
    if (closed != 0) return fail("Cannot close");
    if (rename(tmp.c_str(), path.c_str()) != 0) return fail("Cannot replace");
    // The rename itself only survives a power cut once the folder is synced too.
    std::string folder = FolderOf(path);
    int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the target is already replaced, so a failure here does not turn the write into
    // an error.
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    g_WritesDone.fetch_add(1, std::memory_order_relaxed);
    return true;
}

uint64_t AtomicFile::WritesDone() { return g_WritesDone.load(std::memory_order_relaxed); }

bool AtomicFile::Read(const std::string& path, std::string& out, std::string& error) {
    out.clear();
    // O_NONBLOCK keeps a fifo in the way from hanging the open; regular files ignore it.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = Failure("Cannot open", path, errno);
        return false;
    }
    struct stat st{};
    // Asks the open descriptor, not the path, so the type check applies to the very file that is
    // read.
    if (fstat(fd, &st) != 0) {
        int err = errno;
        close(fd);
        error = Failure("Cannot read", path, err);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        error = "Cannot read \"" + path + "\": it is " + (S_ISDIR(st.st_mode) ? "a directory" : "not a regular file");
        return false;
    }
    std::string data;
    // The size is only a hint for the allocation. The loop runs until read returns 0, so a file
    // that has grown since is still read to its end.
    data.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            error = Failure("Cannot read", path, err);
            return false;
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    // Handed over only now, so each failure above leaves out empty, not partly filled.
    out = std::move(data);
    return true;
}

}  // namespace fl
