// Compiled pages kept between requests. Compiling a page costs more than
// most pages take to run, so each compiled page is kept, keyed by its path
// and its file's size, time of change, device and inode: an edited file is
// compiled again. Binding writes the address of each host object's entry in
// the page's own table into the program, and the engine's reference counts
// are not atomic, so a compiled copy serves one request at a time: a worker
// takes it out of the cache, binds this request's objects into its table,
// runs it and hands it back. Two workers on the same page at once each get
// a copy of their own. At most k_pages idle copies are kept; past that the
// one used longest ago goes.
#include <sys/stat.h>

#include <list>
#include <unordered_map>

#include "arbor.h"

namespace {

const size_t k_pages = 256;

struct Cache {
    std::mutex lock;
    std::list<std::unique_ptr<CompiledPage>> idle;  // the most recently used first
    std::unordered_multimap<std::string, std::list<std::unique_ptr<CompiledPage>>::iterator> by_path;
};

Cache& cache() {
    static Cache* c = new Cache;  // never destroyed: workers may still hand pages back at exit
    return *c;
}

bool same_file(const CompiledPage& page, const struct stat& st) {
    return page.size == st.st_size && page.mtime_s == st.st_mtim.tv_sec &&
           page.mtime_ns == st.st_mtim.tv_nsec && page.device == st.st_dev && page.inode == st.st_ino;
}

}  // namespace

std::unique_ptr<CompiledPage> take_compiled_page(const char* path, FILE* f) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0) return std::unique_ptr<CompiledPage>(new CompiledPage());
    std::unique_ptr<CompiledPage> found;
    std::vector<std::unique_ptr<CompiledPage>> stale;  // destroyed outside the lock
    {
        Cache& c = cache();
        std::lock_guard<std::mutex> hold(c.lock);
        auto range = c.by_path.equal_range(path);
        for (auto i = range.first; i != range.second;) {
            std::unique_ptr<CompiledPage>& page = *i->second;
            if (!found && same_file(*page, st)) found = std::move(page);
            else if (!same_file(*page, st)) stale.push_back(std::move(page));
            else {
                ++i;
                continue;
            }
            c.idle.erase(i->second);
            i = c.by_path.erase(i);
        }
    }
    if (found) return found;
    std::unique_ptr<CompiledPage> fresh(new CompiledPage());
    fresh->path = path;
    fresh->size = st.st_size;
    fresh->mtime_s = st.st_mtim.tv_sec;
    fresh->mtime_ns = st.st_mtim.tv_nsec;
    fresh->device = st.st_dev;
    fresh->inode = st.st_ino;
    fresh->keep = true;
    return fresh;
}

namespace {

// Whether every word of the tree bound to the environment names a member
// the environment gives the same number each time it is asked: a library
// function or constant. A host module named by a bare word gets a number
// of the library object it was asked of, which the next request's library
// does not know.
bool fixed_names(CProgram* program, IDispatch* env, const handler_t* env_word) {
    for (word_t& w : program->m_code) {
        if (w.p != env_word) continue;
        LPOLESTR name = const_cast<LPOLESTR>(w.s.c_str());
        DISPID first = DISPID_UNKNOWN, second = DISPID_UNKNOWN;
        if (FAILED(env->GetIDsOfNames(IID_NULL, &name, 1, 0, &first)) ||
            FAILED(env->GetIDsOfNames(IID_NULL, &name, 1, 0, &second)) || first != second ||
            static_cast<long long>(first) != w.v.llVal)
            return false;
    }
    for (auto& f : program->m_funcs)
        if (!fixed_names(f.second.p, env, env_word)) return false;
    for (auto& f : program->m_plets)
        if (!fixed_names(f.second.p, env, env_word)) return false;
    for (auto& c : program->m_closures)
        if (!fixed_names(c, env, env_word)) return false;
    for (auto& c : program->m_classes)
        if (!fixed_names(c.second, env, env_word)) return false;
    return true;
}

}  // namespace

void check_page_binding(CompiledPage& page, IDispatch* env) {
    if (page.keep && page.program && !fixed_names(page.program, env, CProcessor::map_word(L"@env")))
        page.keep = false;
}

void give_compiled_page(std::unique_ptr<CompiledPage> page) {
    if (!page || !page->keep || !page->program) return;
    // The host objects of the request that ends are not kept alive by the
    // page (they live on the worker's stack); the keys stay, as the
    // program's words point at their entries.
    for (auto& entry : page->ext) entry.second = _variant_t();
    std::unique_ptr<CompiledPage> oldest;
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    std::string path = page->path;
    c.idle.push_front(std::move(page));
    c.by_path.emplace(path, c.idle.begin());
    if (c.idle.size() > k_pages) {
        oldest = std::move(c.idle.back());
        auto last = std::prev(c.idle.end());
        auto range = c.by_path.equal_range(oldest->path);
        for (auto i = range.first; i != range.second; ++i)
            if (i->second == last) {
                c.by_path.erase(i);
                break;
            }
        c.idle.pop_back();
    }
}

void clear_compiled_pages() {
    std::list<std::unique_ptr<CompiledPage>> gone;
    Cache& c = cache();
    std::lock_guard<std::mutex> hold(c.lock);
    c.by_path.clear();
    gone.swap(c.idle);
}
