// Whole sends that give up on a peer that stops reading, and only then.
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

class Send : public ::testing::Test {
protected:
    void SetUp() override
    {
        ccs_limits limits = ccs_default_limits();
        limits.send_ms = 500;
        ccs_set_limits(&limits);
    }
    void TearDown() override { ccs_set_limits(nullptr); }
};

TEST_F(Send, GivesUpWhenThePeerReadsNothingForTheSendLimit)
{
    sockpair sp;
    std::string big(8 << 20, 'x');
    errno = 0;
    EXPECT_EQ(ccs_send(sp.a, big.data(), big.size(), 0), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
}

// The reader pauses far less than the limit each time, and takes longer than
// the limit altogether.
TEST_F(Send, APeerThatKeepsReadingGetsEverything)
{
    sockpair sp;
    std::string big(1 << 20, 'y');
    std::string got;
    std::thread reader([&] {
        while (got.size() < big.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            got += recv_bytes(sp.b, std::min<size_t>(64 * 1024, big.size() - got.size()));
        }
    });
    EXPECT_EQ(ccs_send(sp.a, big.data(), big.size(), MSG_MORE), int(big.size()));
    reader.join();
    EXPECT_TRUE(got == big);
}

} // namespace
