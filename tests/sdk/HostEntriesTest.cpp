// The entry points the AEffect hands the host: each reaches its own virtual, passes the result
// back, keeps exceptions and empty blocks away from the object, and effClose frees the object.
#include "sdk/AudioEffect.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Logs each overridden operation in a list that the test owns. The list is held by reference, so
// it can still be read after effClose has deleted the probe.
struct ProbeEffect : AudioEffect
{
    std::vector<std::string>& calls;
    bool throwing = false;
    // Points to a flag of the test; the destructor sets it, which shows whether the object was
    // freed.
    bool* destroyed = nullptr;

    explicit ProbeEffect(std::vector<std::string>& log) : AudioEffect(nullptr, 1, 2), calls(log) {}
    ~ProbeEffect() override
    {
        if (destroyed)
            *destroyed = true;
    }
    // The call is logged before the throw, so an operation that fails still counts as reached.
    void note(const std::string& what)
    {
        calls.push_back(what);
        if (throwing)
            throw std::runtime_error(what);
    }
    void process(float**, float**, VstInt32 frames) override { note("process " + std::to_string(frames)); }
    void processReplacing(float**, float**, VstInt32 frames) override
    {
        note("processReplacing " + std::to_string(frames));
    }
    void processDoubleReplacing(double**, double**, VstInt32 frames) override
    {
        note("processDoubleReplacing " + std::to_string(frames));
    }
    void setParameter(VstInt32 index, float) override { note("setParameter " + std::to_string(index)); }
    float getParameter(VstInt32 index) override
    {
        note("getParameter " + std::to_string(index));
        return 0.75f;
    }
    VstInt32 getProgram() override
    {
        note("getProgram");
        return 7;
    }
    void close() override { note("close"); }
};

// Both channels share one sample, which is enough for any frame count because the probe never
// touches the buffers. setParameter takes no frame count and so gets through even when the blocks
// are held back.
void callEveryEntry(AEffect* e, VstInt32 frames)
{
    float sample = 0;
    float* channel[2] = {&sample, &sample};
    double wide = 0;
    double* wideChannel[2] = {&wide, &wide};
    e->process(e, channel, channel, frames);
    e->processReplacing(e, channel, channel, frames);
    e->processDoubleReplacing(e, wideChannel, wideChannel, frames);
    e->setParameter(e, 1, 0.5f);
}
} // namespace

TEST(HostEntries, EachEntryReachesItsOwnOperationAndPassesTheResultBack)
{
    std::vector<std::string> calls;
    ProbeEffect fx(calls);
    AEffect* e = fx.getAeffect();
    callEveryEntry(e, 16);
    EXPECT_EQ(e->getParameter(e, 1), 0.75f);
    // 7 and the 0.75 above differ from the 0 that a failed call answers, so they can only come
    // from the probe.
    EXPECT_EQ(e->dispatcher(e, effGetProgram, 0, 0, nullptr, 0), 7);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"process 16", "processReplacing 16", "processDoubleReplacing 16",
                                        "setParameter 1", "getParameter 1", "getProgram"}));
}

TEST(HostEntries, EmptyAndNegativeBlocksAreNotPassedOn)
{
    std::vector<std::string> calls;
    ProbeEffect fx(calls);
    callEveryEntry(fx.getAeffect(), 0);
    callEveryEntry(fx.getAeffect(), -5);
    // One setParameter from each of the two rounds, and no process call for 0 or -5 frames.
    EXPECT_EQ(calls, (std::vector<std::string>{"setParameter 1", "setParameter 1"}));
}

TEST(HostEntries, ExceptionsStopAtTheEntryAndAnswerZero)
{
    std::vector<std::string> calls;
    ProbeEffect fx(calls);
    fx.throwing = true;
    AEffect* e = fx.getAeffect();
    EXPECT_NO_THROW(callEveryEntry(e, 16));
    EXPECT_EQ(e->getParameter(e, 1), 0.0f);
    EXPECT_EQ(e->dispatcher(e, effGetProgram, 0, 0, nullptr, 0), 0);
    // Four from callEveryEntry, then getParameter and getProgram.
    EXPECT_EQ(calls.size(), 6u); // every operation was reached
}

TEST(HostEntries, AnAEffectWithoutItsObjectAnswersZero)
{
    std::vector<std::string> calls;
    ProbeEffect fx(calls);
    // The copy keeps the entry pointers but loses its object, while the original AEffect stays
    // intact for the probe's destructor.
    AEffect detached = *fx.getAeffect();
    detached.object = nullptr;
    callEveryEntry(&detached, 16);
    EXPECT_EQ(detached.getParameter(&detached, 1), 0.0f);
    EXPECT_EQ(detached.dispatcher(&detached, effGetProgram, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(detached.dispatcher(nullptr, effGetProgram, 0, 0, nullptr, 0), 0);
    EXPECT_TRUE(calls.empty());
}

TEST(HostEntries, CloseRunsTheCloseOperationFreesTheObjectAndAnswersOne)
{
    std::vector<std::string> calls;
    bool destroyed = false;
    // Made with new because effClose deletes it. After that call neither fx nor e may be used, so
    // the checks read only the test's own variables.
    auto* fx = new ProbeEffect(calls);
    fx->destroyed = &destroyed;
    AEffect* e = fx->getAeffect();
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0), 1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(calls, (std::vector<std::string>{"close"}));
}

TEST(HostEntries, ACloseThatThrowsKeepsTheObjectAndAnswersZero)
{
    std::vector<std::string> calls;
    bool destroyed = false;
    // On the stack this time, since the failed close must leave the object alive; its normal
    // destruction follows at the end of the test.
    ProbeEffect fx(calls);
    fx.destroyed = &destroyed;
    fx.throwing = true;
    AEffect* e = fx.getAeffect();
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0), 0);
    EXPECT_FALSE(destroyed);
    // Detaches the flag, so that normal destruction no longer writes to it.
    fx.destroyed = nullptr;
}
