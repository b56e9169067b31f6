// MemberCache: what the member names after "." resolved to on the script
// objects they met, kept per program by word index, so that a call repeated
// on objects of the same class skips the name lookup.
//
// A script object's members depend on its class alone (the program its
// processor was made over, m_p0): variables, procedures and Property Lets
// are numbered from that program's tables, which never change once the
// script is compiled. So one entry per class holds the dispatch identifier
// a name has on every object of that class.
//
// Programs are shared by the processors of several threads (page workers):
// the table is made on first use and published with one atomic exchange;
// each entry is made whole before one atomic store links it at the head of
// its word's list, and is never changed or freed while the program lives.
// A word keeps a few classes at most; a name met on more classes than that
// goes the long way for the others.
//
// The class of an entry is compared by address only, so it must outlive the
// program: callers add only classes of the program's own tree, which owns
// them (calls_members.cpp).
#pragma once
#include <atomic>
#include <cstddef>
#include "plinth.h"

class CProgram;

class MemberCache {
public:
    MemberCache() = default;
    MemberCache(const MemberCache&) = delete;
    MemberCache& operator=(const MemberCache&) = delete;
    ~MemberCache();

    // The identifier the name at word index `word` has on objects of class owner.
    bool find(size_t word, const CProgram* owner, DISPID* id) const {
        const table* t = m_table.load(std::memory_order_acquire);
        if (!t || word >= t->size) return false;
        for (const entry* e = t->heads[word].load(std::memory_order_acquire); e; e = e->next) {
            if (e->owner == owner) {
                *id = e->id;
                return true;
            }
        }
        return false;
    }
    // Keeps it; size is the length of the program's word list.
    void add(size_t word, size_t size, const CProgram* owner, DISPID id);

    static const int kMostClasses = 8;

private:
    struct entry {
        const CProgram* owner;
        DISPID id;
        entry* next;
    };
    struct table {
        size_t size;
        std::atomic<entry*>* heads;
    };
    std::atomic<table*> m_table{nullptr};
};
