// The script's command-line arguments as WScript.Arguments shows them.
//
// Every word after the script's name is an argument, in order. A word of the
// form /name:value or /name is also a named argument (found by its name
// without regard to case; /name alone has the value Empty); every other word
// is also an unnamed one. Arguments and Arguments.Unnamed are lists: Count,
// Length, Item(i) from 0 (also the default member) and For Each;
// Arguments.Named has Count, Length, Exists(name), Item(name) (the default
// member, Empty for a name not given) and For Each over the names.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "plinth.h"

struct ArgumentWords {
    explicit ArgumentWords(const std::vector<std::wstring>& words);

    struct Named {
        std::wstring name;
        _variant_t value;
    };
    std::vector<std::wstring> all, unnamed;
    std::vector<Named> named;
};

// A list of words: the whole command line (kTop, which also offers Named
// and Unnamed) or its unnamed words.
template <bool kTop>
class ArgumentList : public dispatch::Members<ArgumentList<kTop>> {
public:
    explicit ArgumentList(std::shared_ptr<const ArgumentWords> words) : m_words(std::move(words)) {}
    static const dispatch::Table<ArgumentList>& members();

    HRESULT item(const dispatch::Call& c);
    HRESULT count(const dispatch::Call& c);
    HRESULT named(const dispatch::Call& c);
    HRESULT unnamed(const dispatch::Call& c);
    HRESULT enumerate(const dispatch::Call& c);

private:
    const std::vector<std::wstring>& list() const { return kTop ? m_words->all : m_words->unnamed; }
    std::shared_ptr<const ArgumentWords> m_words;
};

typedef ArgumentList<true> Arguments;

class NamedArguments : public dispatch::Members<NamedArguments> {
public:
    explicit NamedArguments(std::shared_ptr<const ArgumentWords> words) : m_words(std::move(words)) {}
    static const dispatch::Table<NamedArguments>& members();

private:
    const ArgumentWords::Named* find(const dispatch::Call& c) const;
    HRESULT item(const dispatch::Call& c);
    HRESULT exists(const dispatch::Call& c);
    HRESULT count(const dispatch::Call& c);
    HRESULT enumerate(const dispatch::Call& c);

    std::shared_ptr<const ArgumentWords> m_words;
};
