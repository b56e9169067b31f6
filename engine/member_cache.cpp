// MemberCache: publishing the table and its entries, and freeing them with
// their program.
#include "member_cache.h"

#include <new>

void MemberCache::add(size_t word, size_t size, const CProgram* owner, DISPID id) {
    if (word >= size) return;
    table* t = m_table.load(std::memory_order_acquire);
    if (!t) {
        // Nothing cached when there is no room: the long way still works.
        std::atomic<entry*>* heads = new (std::nothrow) std::atomic<entry*>[size]();
        if (!heads) return;
        table* made = new (std::nothrow) table{size, heads};
        if (!made) {
            delete[] heads;
            return;
        }
        // Another thread may have published its table first: that one stays.
        if (m_table.compare_exchange_strong(t, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
            t = made;
        } else {
            delete[] made->heads;
            delete made;
        }
    }
    if (word >= t->size) return;
    std::atomic<entry*>& head = t->heads[word];
    entry* first = head.load(std::memory_order_acquire);
    int count = 0;
    for (const entry* e = first; e; e = e->next) {
        // Another thread added it meanwhile: its lookup found the same.
        if (e->owner == owner) return;
        ++count;
    }
    if (count >= kMostClasses) return;
    entry* made = new (std::nothrow) entry{owner, id, first};
    if (!made) return;
    // A thread that linked another entry first makes this one retry on the
    // new head; entries already linked never change.
    while (!head.compare_exchange_weak(made->next, made, std::memory_order_release, std::memory_order_acquire)) {
    }
}

MemberCache::~MemberCache() {
    table* t = m_table.load(std::memory_order_acquire);
    if (!t) return;
    for (size_t i = 0; i < t->size; i++) {
        entry* e = t->heads[i].load(std::memory_order_relaxed);
        while (e) {
            entry* next = e->next;
            delete e;
            e = next;
        }
    }
    delete[] t->heads;
    delete t;
}
