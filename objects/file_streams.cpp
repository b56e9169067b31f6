// Text streams over files: opening a file for reading, writing or appending,
// and the bytes under the stream.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_system.h"

namespace files {

namespace {

// Gives text streams their bytes from file descriptors: FdSource reads for a reading stream and
// FdSink writes for a writing one, each closing the descriptor it was handed. NewFileStream wraps
// one of them in a TextStream, and OpenText turns a mode of 1, 2 or 8 into open flags before
// handing the new descriptor over. CopyBytes moves a file's contents through a fixed buffer for
// the copy and move operations, reporting the first errno it meets.
class FdSource : public ByteSource {
public:
    explicit FdSource(int fd) : m_fd(fd) {}
    ~FdSource() override { close(m_fd); }
    // A call cut short by a signal is retried; any other error returns 0, which a reader cannot
    // tell from the end of the file.
    size_t read(char* buf, size_t n) override {
        for (;;) {
            ssize_t got = ::read(m_fd, buf, n);
            if (got >= 0) return static_cast<size_t>(got);
            if (errno != EINTR) return 0;
        }
    }

private:
    int m_fd;
};

// Writes go straight to the file: what a stream wrote is there for any
// other reader at once, closed or not.
class FdSink : public ByteSink {
public:
    FdSink(int fd, bool pipe) : m_fd(fd), m_pipe(pipe) {}
    ~FdSink() override { close(); }
    void write(const char* bytes, size_t n) override {
        if (m_pipe) return write_to_pipe(bytes, n);
        put(bytes, n);
    }
    // Setting m_fd to -1 makes a second close, such as the destructor's after an explicit one, do
    // nothing.
    void close() override {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    void put(const char* bytes, size_t n) {
        // Short writes continue from where they stopped; the loop ends when all is written, after
        // a close, or on an error or a write of zero, dropping what remains.
        while (n > 0 && m_fd >= 0) {
            ssize_t put = ::write(m_fd, bytes, n);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return;
            bytes += put;
            n -= static_cast<size_t>(put);
        }
    }
    // A program that stopped reading must not end this process: the
    // signal its pipe raises is held back for the write and then taken
    // off, so the write just fails.
    void write_to_pipe(const char* bytes, size_t n) {
        sigset_t pipe_signal, before;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
        put(bytes, n);
        sigset_t pending;
        sigpending(&pending);
        // Only a SIGPIPE this write raised is taken: one already blocked before the call is left
        // pending for its owner.
        if (sigismember(&pending, SIGPIPE) && !sigismember(&before, SIGPIPE)) {
            const struct timespec now = {0, 0};
            // A zero timeout consumes the pending signal without waiting; the loop repeats only
            // when interrupted.
            while (sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    int m_fd;
    bool m_pipe;
};

}  // namespace

IDispatch* NewFileStream(int fd, bool reading, bool pipe, const std::wstring& name) {
    // The stream takes the descriptor along with its source or sink, so the caller must not close
    // fd afterwards.
    TextStream* s = reading ? new TextStream(new FdSource(fd)) : new TextStream(new FdSink(fd, pipe));
    s->set_name(name.c_str());
    return s;
}

HRESULT OpenText(const dispatch::Call& c, const wchar_t* source, const std::wstring& path,
                 long long mode, bool create, bool overwrite) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case 1: flags |= O_RDONLY; break;
        case 2: flags |= O_WRONLY | O_TRUNC; break;
        case 8: flags |= O_WRONLY | O_APPEND; break;
        default: return ScriptError(c, source, 5, L"Invalid procedure call or argument");
    }
    if (create) flags |= O_CREAT;
    // O_EXCL makes open fail when the file already exists, so CreateTextFile with overwrite false
    // reports it through Failed.
    if (create && !overwrite) flags |= O_EXCL;
    const std::string bytes = Bytes(path);
    struct stat st;
    // A folder is refused with 70 before open, whatever the mode.
    if (stat(bytes.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Refused(c, source, 70, path);
    int fd = open(bytes.c_str(), flags, 0666);
    if (fd < 0) return Failed(c, source, errno, false, path);
    c.give_object(NewFileStream(fd, mode == 1, false, path));
    return S_OK;
}

int CopyBytes(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st;
    fstat(in, &st);
    // The source's permission bits apply only when open creates the target; an existing target
    // keeps its own.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        int e = errno;
        close(in);
        return e;
    }
    char buf[65536];
    int error = 0;
    for (;;) {
        ssize_t got = read(in, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        // A read of 0 is the end of the file.
        if (got <= 0) break;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(out, buf + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) {
                error = errno;
                break;
            }
            done += put;
        }
        if (error) break;
    }
    close(in);
    // close is checked because a write error may surface only there; an earlier error keeps
    // priority.
    if (close(out) != 0 && !error) error = errno;
    return error;
}

}  // namespace files
