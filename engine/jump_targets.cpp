// The table of JumpTargets: one 64-bit entry per word, 0 while unknown.
// An entry packs the rule (3 bits), the resume code (3 bits), the number of
// words passed (29 bits) and the landing index (29 bits).
#include "jump_targets.h"

#include <memory>
#include <new>

struct JumpTargets::table {
    size_t size;
    std::unique_ptr<std::atomic<uint64_t>[]> entries;
};

namespace {

constexpr unsigned kFieldBits = 29;
constexpr uint64_t kFieldMax = (uint64_t(1) << kFieldBits) - 1;

}  // namespace

JumpTargets::~JumpTargets() { delete m_table.load(std::memory_order_acquire); }

bool JumpTargets::find(size_t start, unsigned rule, target& out) const {
    const table* t = m_table.load(std::memory_order_acquire);
    if (!t || start >= t->size) return false;
    const uint64_t e = t->entries[start].load(std::memory_order_relaxed);
    if ((e & 7) != rule) return false;
    out.resume = static_cast<unsigned>((e >> 3) & 7);
    out.words = static_cast<size_t>((e >> 6) & kFieldMax);
    out.land = static_cast<size_t>(e >> (6 + kFieldBits));
    return true;
}

void JumpTargets::keep(size_t start, size_t size, unsigned rule, const target& tg) {
    if (rule == 0 || rule > 7 || tg.resume > 7 || tg.words > kFieldMax || tg.land > kFieldMax) return;
    table* t = m_table.load(std::memory_order_acquire);
    if (!t) {
        table* made = new (std::nothrow) table;
        if (!made) return;
        made->size = size;
        made->entries.reset(new (std::nothrow) std::atomic<uint64_t>[size]());
        if (!made->entries) {
            delete made;
            return;
        }
        if (m_table.compare_exchange_strong(t, made, std::memory_order_acq_rel))
            t = made;
        else
            delete made;  // another thread published one first: t is that one
    }
    if (start >= t->size) return;
    const uint64_t e = rule | uint64_t(tg.resume) << 3 | uint64_t(tg.words) << 6 |
                       uint64_t(tg.land) << (6 + kFieldBits);
    t->entries[start].store(e, std::memory_order_relaxed);
}
