// The message queue between any thread and the user interface.

#include "platform/MessageSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using platform::kMaxMessageLength;
using platform::kMessageQueueSlots;

namespace
{
// The queue is one per process: empty it before each test.
void drain()
{
    // One byte more than the longest message, for the terminator.
    char text[kMaxMessageLength + 1];
    while (platform::takeMessage(text, sizeof text))
    {
    }
}

std::string take()
{
    // If a call reported success without writing, this marker would come back and fail the
    // comparison.
    char text[kMaxMessageLength + 1] = "untouched";
    return platform::takeMessage(text, sizeof text) ? std::string(text) : std::string("<none>");
}
} // namespace

TEST(MessageSink, FirstInFirstOut)
{
    drain();
    for (const char* m : {"Invalid .fxb file!", "second", "", "fourth"})
        ASSERT_TRUE(platform::postMessage(m));
    // The empty text counts as a message of its own, hence four.
    EXPECT_EQ(platform::pendingMessageCount(), 4u);
    for (const char* m : {"Invalid .fxb file!", "second", "", "fourth"})
        EXPECT_EQ(take(), m);
    EXPECT_EQ(take(), "<none>");
    EXPECT_EQ(platform::pendingMessageCount(), 0u);
}

TEST(MessageSink, FullQueueRefusesAndKeepsWhatIsQueued)
{
    drain();
    for (size_t i = 0; i < kMessageQueueSlots; ++i)
        ASSERT_TRUE(platform::postMessage(("message " + std::to_string(i)).c_str())) << i;
    // A full queue turns the new message away and does not overwrite the oldest one, as the reads
    // below confirm.
    EXPECT_FALSE(platform::postMessage("one too many"));
    EXPECT_EQ(platform::pendingMessageCount(), kMessageQueueSlots);
    for (size_t i = 0; i < kMessageQueueSlots; ++i)
        EXPECT_EQ(take(), "message " + std::to_string(i));
    EXPECT_EQ(take(), "<none>");
    // Room again after draining.
    EXPECT_TRUE(platform::postMessage("after"));
    EXPECT_EQ(take(), "after");
}

TEST(MessageSink, LongTextIsCut)
{
    drain();
    const std::string longText(kMaxMessageLength + 100, 'x');
    ASSERT_TRUE(platform::postMessage(longText.c_str()));
    EXPECT_EQ(take(), std::string(kMaxMessageLength, 'x'));
    // A small output buffer gets as much as fits, terminated.
    ASSERT_TRUE(platform::postMessage("abcdefgh"));
    // Room for three characters and the terminator, so "abcdefgh" comes out as "abc".
    char small[4] = {'?', '?', '?', '?'};
    ASSERT_TRUE(platform::takeMessage(small, sizeof small));
    EXPECT_STREQ(small, "abc");
}

// Four threads post 2000 numbered messages each while this thread takes them, 8000 in total. Order
// is required within one producer, not between producers.
TEST(MessageSink, ManyProducersOneConsumerLoseNothing)
{
    drain();
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 2000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back(
            [p]
            {
                for (int i = 0; i < kPerProducer; ++i)
                {
                    const std::string text = std::to_string(p) + ":" + std::to_string(i);
                    // A refused message is posted again until it fits, so a full queue delays a
                    // producer but skips no number.
                    while (!platform::postMessage(text.c_str()))
                        std::this_thread::yield(); // full: the consumer will make room
                }
            });
    // For each producer, the number its next message should carry.
    std::vector<int> nextOf(kProducers, 0);
    int received = 0;
    bool ordered = true;
    while (received < kProducers * kPerProducer)
    {
        char text[kMaxMessageLength + 1];
        if (!platform::takeMessage(text, sizeof text))
        {
            std::this_thread::yield();
            continue;
        }
        const std::string message = text;
        // The text "2:17" splits into producer 2 and message 17.
        const size_t colon = message.find(':');
        ASSERT_NE(colon, std::string::npos) << message;
        const int p = std::stoi(message.substr(0, colon));
        const int i = std::stoi(message.substr(colon + 1));
        // The range is checked before p is used as an index into nextOf.
        ASSERT_GE(p, 0);
        ASSERT_LT(p, kProducers);
        ordered = ordered && i == nextOf[p]; // each producer's messages arrive in its order
        // Continues from the number received, so a gap is noted in ordered without making each
        // later message look wrong as well.
        nextOf[p] = i + 1;
        ++received;
    }
    // A std::thread that is still joinable when destroyed ends the program, so each one is joined
    // first.
    for (std::thread& t : producers)
        t.join();
    EXPECT_TRUE(ordered);
    for (int p = 0; p < kProducers; ++p)
        EXPECT_EQ(nextOf[p], kPerProducer);
    // An extra message would still be in the queue here.
    EXPECT_EQ(take(), "<none>");
}
