// Small static files kept in memory with their reply head, so that a
// request for one costs an open, a stat and one send. Each request looks at
// the file (fstat) and uses the kept reply only while the file's size, time
// of change, device and inode are those it was read with. Files up to
// k_file_max bytes are kept, k_total_max bytes in all; past that the files
// kept longest ago go first.
#include <sys/stat.h>

#include <deque>
#include <unordered_map>

#include "arbor.h"

namespace {

const size_t k_file_max = 64u << 10;
const size_t k_total_max = 16u << 20;

struct Kept {
    long long size, mtime_s, mtime_ns;
    unsigned long long device, inode;
    std::shared_ptr<const StaticReply> reply;
};

struct Cache {
    std::mutex lock;
    std::unordered_map<std::string, Kept> files;
    std::deque<std::string> order;  // paths in the order they were kept
    size_t total = 0;
};

Cache& cache() {
    static Cache* c = new Cache;  // never destroyed: workers may still look at exit
    return *c;
}

bool same_file(const Kept& k, const struct stat& st) {
    return k.size == st.st_size && k.mtime_s == st.st_mtim.tv_sec && k.mtime_ns == st.st_mtim.tv_nsec &&
           k.device == st.st_dev && k.inode == st.st_ino;
}

}  // namespace

bool static_cacheable(const struct stat& st) {
    return S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) <= k_file_max;
}

std::shared_ptr<const StaticReply> cached_static(const char* path, const struct stat& st) {
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    auto i = c.files.find(path);
    if (i == c.files.end() || !same_file(i->second, st)) return nullptr;
    return i->second.reply;
}

void keep_static(const char* path, const struct stat& st, std::shared_ptr<const StaticReply> reply) {
    std::vector<std::shared_ptr<const StaticReply>> gone;  // freed outside the lock
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    size_t bytes = reply->bytes.size();
    auto i = c.files.find(path);
    if (i != c.files.end()) {
        // A changed file: its new reply takes the old one's place in the order.
        c.total -= i->second.reply->bytes.size();
        gone.push_back(std::move(i->second.reply));
    } else {
        c.order.push_back(path);
    }
    Kept& k = c.files[path];
    k = Kept{st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_dev, st.st_ino, std::move(reply)};
    c.total += bytes;
    while (c.total > k_total_max && !c.order.empty()) {
        auto oldest = c.files.find(c.order.front());
        c.order.pop_front();
        if (oldest == c.files.end()) continue;
        c.total -= oldest->second.reply->bytes.size();
        gone.push_back(std::move(oldest->second.reply));
        c.files.erase(oldest);
    }
}

void clear_static_files() {
    std::unordered_map<std::string, Kept> gone;
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    gone.swap(c.files);
    c.order.clear();
    c.total = 0;
}
