// '?' placeholders numbered for PostgreSQL, and left alone where they are text.
#include "placeholders.h"

#include <gtest/gtest.h>

namespace {

TEST(Placeholders, NumbersOnlyThoseOutsideTextAndComments) {
    const struct {
        const char* sql;
        const char* numbered;
        size_t count;
    } cases[] = {
        {"SELECT 1", "SELECT 1", 0},
        {"SELECT ?", "SELECT $1", 1},
        {"INSERT INTO t VALUES (?,?, ?)", "INSERT INTO t VALUES ($1,$2, $3)", 3},
        {"SELECT '?', ? FROM t", "SELECT '?', $1 FROM t", 1},
        {"SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1},
        {"SELECT \"a?b\" FROM t WHERE x = ?", "SELECT \"a?b\" FROM t WHERE x = $1", 1},
        {"SELECT E'\\' ?' , ?", "SELECT E'\\' ?' , $1", 1},
        {"SELECT e'x\\\\', ?", "SELECT e'x\\\\', $1", 1},
        {"SELECT 'x\\', ?", "SELECT 'x\\', $1", 1},  // a backslash is plain text outside E''
        {"SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2", 2},
        {"SELECT /* a /* ? */ ? */ ?", "SELECT /* a /* ? */ ? */ $1", 1},
        {"SELECT $$ ? $$, ?", "SELECT $$ ? $$, $1", 1},
        {"SELECT $tag$ ? $x$ ? $tag$, ?", "SELECT $tag$ ? $x$ ? $tag$, $1", 1},
        {"SELECT a$b, ?", "SELECT a$b, $1", 1},
        {"SELECT $1, ?", "SELECT $1, $1", 1},
        {"SELECT 'open ?", "SELECT 'open ?", 0},
        {"SELECT ?::int", "SELECT $1::int", 1},
    };
    for (const auto& c : cases) {
        // Starting at 99 proves the count is written even when there are no placeholders.
        size_t count = 99;
        EXPECT_EQ(NumberPlaceholders(c.sql, &count), c.numbered) << c.sql;
        EXPECT_EQ(count, c.count) << c.sql;
    }
}

// The third output is the highest $n written outside text and comments, or 0 if there is none. In
// "SELECT a$5, $10" the a$5 is skipped and $10 reads as 10, not 1.
TEST(Placeholders, HighestNumberWrittenByHand) {
    const struct {
        const char* sql;
        size_t numbered;
    } cases[] = {
        {"SELECT 1", 0},          {"SELECT $1", 1},          {"SELECT $2, $1::int", 2},
        {"SELECT '$3', $1", 1},   {"SELECT $$ $4 $$, $1", 1}, {"SELECT a$5, $10", 10},
        {"SELECT -- $7\n $1", 1},
    };
    for (const auto& c : cases) {
        size_t count = 0, numbered = 99;
        NumberPlaceholders(c.sql, &count, &numbered);
        EXPECT_EQ(numbered, c.numbered) << c.sql;
    }
}

TEST(Placeholders, CountMessage) {
    // Each number chooses its own singular or plural wording.
    EXPECT_EQ(PlaceholderCountMessage(1, 2), L"The statement has 1 placeholder but 2 parameters were given");
    EXPECT_EQ(PlaceholderCountMessage(3, 1), L"The statement has 3 placeholders but 1 parameter was given");
}

}  // namespace
