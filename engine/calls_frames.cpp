// Call frames: the entries a script procedure call adds to m_scope,
// m_autodim, m_with and m_onerr, and their release when it returns.
//
// A frame's slot and With vectors are not given back to the allocator when
// the call ends: emptied, they wait on a spare list for the next call, which
// fills them again without allocating. Emptying releases the values exactly
// as destroying the vector would, first slot to last, at the same moment of
// the return, so a Class_Terminate of a local still runs where it did.
#include <new>

#include "processor.h"

namespace {

// Spare vectors a processor keeps at most: calls nested deeper than this
// below the deepest point reached allocate as before.
const size_t k_most_spares = 256;

template <class T>
std::vector<T> take_spare(std::vector<std::vector<T>>& spares) {
    if (spares.empty()) return std::vector<T>();
    std::vector<T> spare(std::move(spares.back()));
    spares.pop_back();
    return spare;
}

// values is emptied already; its storage goes to the spares, or is freed
// when there is no room for it there.
template <class T>
void keep_spare(std::vector<std::vector<T>>& spares, std::vector<T>& values) {
    if (spares.size() >= k_most_spares || values.capacity() == 0) return;
    try {
        spares.push_back(std::move(values));
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

void CProcessor::open_frame(const CProgram& proc) {
    m_scope.push_back(take_spare(m_spare_slots));
    m_scope.back().assign(proc.m_dim_defs.begin(), proc.m_dim_defs.end());
    m_autodim.emplace_back();
    m_with.push_back(take_spare(m_spare_withs));
    m_with.back().emplace_back();  // no With target
    m_onerr.push_back(&CProcessor::onerr_goto0);
}

void CProcessor::close_frame() {
    drop_slots();
    m_autodim.pop_back();
    drop_withs();
    m_onerr.pop_back();
}

// The vector leaves the stack before its values go, as pop_back has it: a
// Class_Terminate run by one of them that calls into this processor opens
// its frame above, never on the vector being emptied.
void CProcessor::drop_slots() {
    dims_t slots(std::move(m_scope.back()));
    m_scope.pop_back();
    slots.clear();  // first to last, as the destructor releases them
    keep_spare(m_spare_slots, slots);
}

void CProcessor::drop_withs() {
    std::vector<_variant_t> targets(std::move(m_with.back()));
    m_with.pop_back();
    targets.clear();
    keep_spare(m_spare_withs, targets);
}
